// fake_listserver: a local list server to try the launcher against.
//   fake_listserver --address 127.0.0.5 --list file.txt [--pieces N]
// Serves the lines of the file on port 10057 and takes listings on port 10054; listed servers
// join the served list until their connection closes.
#include "FakeListServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A local list server for trying the launcher.");
    parser.addHelpOption();
    const QCommandLineOption addressOption("address", "Loopback address to listen on.", "ip",
                                           "127.0.0.5");
    const QCommandLineOption listOption("list", "File whose lines are served as the list.", "file");
    const QCommandLineOption piecesOption("pieces", "Send the list in pieces of this many bytes.",
                                          "bytes", "0");
    parser.addOptions({addressOption, listOption, piecesOption});
    parser.process(app);

    QTextStream err(stderr);
    const QHostAddress address(parser.value(addressOption));
    if (address.isNull() || !address.isLoopback()) {
        err << "--address must be a loopback address (127.0.0.N)" << Qt::endl;
        return 2;
    }
    FakeListServer::ListBehaviour behaviour;
    if (parser.isSet(listOption)) {
        QFile file(parser.value(listOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << file.fileName() << Qt::endl;
            return 2;
        }
        behaviour.reply = file.readAll();
    }
    behaviour.pieceSize = parser.value(piecesOption).toInt();

    FakeListServer server(address);
    server.setListBehaviour(behaviour);
    server.setServeListings(true);
    server.setVerbose(true);
    if (!server.start()) {
        err << "cannot listen on " << address.toString() << " ports 10057 and 10054" << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "list server on " << address.toString()
                        << ": list on 10057, listings on 10054" << Qt::endl;
    return app.exec();
}
