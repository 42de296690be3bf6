// The service's command line.
#pragma once

#include <string>

#include "records_service/gif_maker.h"
#include "records_service/service.h"
#include "records_service/verifier.h"

struct Options {
    std::string host;
    int port = 0;          // 0: any free port, printed once listening
    std::string database;  // sqlite:PATH or postgresql://...
    std::string verifier;  // empty: velkor2 beside this program, else on PATH
    // The browser build's folder; empty: the package's, else run pages play nothing.
    std::string web;
    int workers = 0;  // 0: one per core
    int http_threads = 512;
    VerifierLimits verifier_limits;
    GifLimits gif_limits;
    ServiceLimits service_limits;
};

// False with a one-line reason in `error` for a command line that cannot be served.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char* const USAGE;
