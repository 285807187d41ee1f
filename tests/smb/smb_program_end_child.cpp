// A program that ends while a probe of its SMB share backend waits for a server that
// does not answer (see test_smb_program_end.cpp).
//
//   smb_program_end_child HOST PORT USER PASSWORD
// Connects, says "connected", and once a line arrives on its input (the server has been
// stopped meanwhile) makes calls until one starts a probe; then prints the ids of its
// helper processes and returns from main with the probe still waiting.

#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "smb_helper_processes.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

using namespace qv;

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const QString host = QString::fromLocal8Bit(argv[1]);
    const int port = QByteArray(argv[2]).toInt();
    // Static, as the program's own backend is: it goes at static destruction.
    static SmbShareBackend backend([&](const QString &) { return SmbLocation{host, port}; });
    backend.setTimeoutMs(30000); // a generous limit while the server answers (a busy machine)
    const QString root = QStringLiteral("\\\\END\\$JQ\\");
    if (backend.connect(QStringLiteral("END"), QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[3])) != 0)
        return 3;
    const auto listQuietly = [&] {
        try {
            backend.list(root);
            return true;
        } catch (const QvError &) {
            return false;
        }
    };
    if (!listQuietly())
        return 4;
    std::cout << "connected" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    backend.setTimeoutMs(1500);
    listQuietly(); // not answered in time: the helper is ended
    const auto started = std::chrono::steady_clock::now();
    while (test::helperProcesses().isEmpty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        listQuietly();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const qint64 pid : test::helperProcesses())
        std::cout << pid << ' ';
    std::cout << std::endl;
    return 0;
}
