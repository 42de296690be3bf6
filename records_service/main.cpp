// velkor2-records: the leaderboard service that verifies every run by playing its replay back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "records_service/job_queue.h"
#include "records_service/options.h"
#include "records_service/service.h"
#include "records_service/store_factory.h"
#include "records_service/verifier.h"
#include "records_service/web_files.h"

namespace {

std::filesystem::path OwnFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// velkor2 beside this program, as the build and the package put it, else the one on PATH.
std::string FindVerifier() {
    if (const std::filesystem::path own = OwnFolder(); !own.empty()) {
        const std::filesystem::path beside = own / "velkor2";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/velkor2";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Debian's cpp-httplib listens with a backlog of 5: a burst of clients would find the queue
// full and be reset. Listening again on the same socket only raises the backlog.
void WidenBacklog(int port) {
    for (int fd = 3; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t address_size = sizeof address;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_size) != 0)
            continue;
        const int bound = address.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                              : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (bound == port) listen(fd, SOMAXCONN);
    }
}

// The browser build as the package installs it (/usr/share/velkor2-records/web beside
// /usr/bin), if there.
std::string InstalledWebFolder() {
    const std::filesystem::path own = OwnFolder();
    if (own.empty()) return "";
    const std::filesystem::path web = own.parent_path() / "share" / "velkor2-records" / "web";
    std::error_code error;
    return std::filesystem::is_directory(web, error) ? web.string() : "";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        if (error.empty()) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::fprintf(stderr, "velkor2-records: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    if (options.verifier.empty()) options.verifier = FindVerifier();
    if (options.verifier.empty()) {
        std::fputs("velkor2-records: velkor2 is neither beside this program nor on PATH\n", stderr);
        return 1;
    }
    if (options.web.empty()) options.web = InstalledWebFolder();
    if (options.workers == 0)
        options.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    // The signals that stop the service are taken by one thread, which stops the server.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    WebFiles web;
    try {
        if (!options.web.empty()) web = LoadWebFiles(options.web);
        store = OpenStore(options.database);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velkor2-records: %s\n", failure.what());
        return 1;
    }
    const Verifier verifier(options.verifier, options.verifier_limits);
    JobQueue jobs(*store, verifier, options.workers);
    GifLimits gif_limits = options.gif_limits;
    gif_limits.memory_mib = options.verifier_limits.memory_mib;
    gif_limits.niceness = options.verifier_limits.niceness;
    GifMaker gifs(*store, options.verifier, gif_limits);

    httplib::Server server;
    const int http_threads = options.http_threads;
    server.new_task_queue = [http_threads] {
        return new httplib::ThreadPool(http_threads);
    };
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    // httplib sends a response's head and body apart: with Nagle on, the body waits for the
    // client's delayed ACK, 40 ms on every read.
    server.set_tcp_nodelay(true);
    ServeRecords(server, *store, jobs, gifs, web, options.service_limits);

    const int port = options.port == 0
                         ? server.bind_to_any_port(options.host)
                         : (server.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "velkor2-records: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    WidenBacklog(port);
    std::printf("velkor2-records: listening on http://%s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);

    // A stop before the server runs is a no-op in httplib, and a signal can come as soon as the
    // line above is out: the stopper waits for the server to run (or for the listen to end).
    std::atomic<bool> listen_ended{false};
    std::thread stopper([&server, &listen_ended, stop_signals] {
        int signal_number;
        sigwait(&stop_signals, &signal_number);
        while (!server.is_running() && !listen_ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });
    const bool served = server.listen_after_bind();
    listen_ended = true;
    if (!served) kill(getpid(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}
