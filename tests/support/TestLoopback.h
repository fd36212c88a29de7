#pragma once
// The loopback addresses of this build's tests: 127.X.Y.n, with X.Y taken from the build
// folder (cmake/TestNet.cmake), so that another run of the suite from another folder listens
// on addresses of its own. Each program that listens keeps to its own block of n, all listed
// here, so that ctest may run them side by side.
#include <QHostAddress>
#include <QString>

#ifndef BGATE_TEST_NET
#error "BGATE_TEST_NET must name this build's loopback network"
#endif

// The first n of each program's block; a block reaches to the next one.
enum : int {
    kLoopbackScreens = 10,
    kLoopbackWinsock = 20,
    kLoopbackServerListWindow = 60,
    kLoopbackListingWindow = 100,
    kLoopbackLocalAddress = 140,
    kLoopbackListingScreen = 180,
    kLoopbackKeepOpenProgram = 220,
    kLoopbackListWindowBench = 250,
};
// The size of the blocks that nextTestLoopback goes round.
constexpr int kLoopbackBlockSize = 40;

inline QHostAddress testLoopback(int n) {
    return QHostAddress(QStringLiteral(BGATE_TEST_NET) + QString::number(n));
}

// The addresses of a block in turn, round and round, so that no two tests in a row share a port.
inline QHostAddress nextTestLoopback(int block) {
    static int next[256] = {};
    return testLoopback(block + next[block]++ % kLoopbackBlockSize);
}
