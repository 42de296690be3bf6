// velkor2-records run by a test on a free loopback port, killed with the test however it ends.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <string>
#include <vector>

class ServiceProcess {
  public:
    ServiceProcess() = default;
    ~ServiceProcess() { Kill(SIGKILL); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service with these arguments (--listen is added) and waits until it listens;
    // false with its reason when it does not.
    bool Start(const std::vector<std::string>& arguments, std::string* error);
    // Sends the signal and waits for the process to end; its exit status, -1 when signalled.
    int Kill(int signal);
    int Port() const { return port_; }
    httplib::Client Client() const;

  private:
    pid_t pid_ = 0;
    int port_ = 0;
};
