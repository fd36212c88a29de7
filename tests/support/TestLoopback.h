#pragma once
// The loopback addresses of this build's tests: 127.X.Y.n, with X.Y taken from the build
// folder (tests/CMakeLists.txt), so that another run of the suite from another folder listens
// on addresses of its own. Each test program keeps to its own range of n.
#include <QHostAddress>
#include <QString>

#ifndef BGATE_TEST_NET
#error "BGATE_TEST_NET must name this build's loopback network"
#endif

inline QHostAddress TestLoopback(int n) {
    return QHostAddress(QStringLiteral(BGATE_TEST_NET) + QString::number(n));
}
