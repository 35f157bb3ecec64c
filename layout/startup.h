#pragma once
// What every program does once, first thing, before it reads, lays out, paints or writes an
// equation: the command-line program, the test programs, the benchmarks and the fuzz targets
// alike. It hands the core this library's element objects and installs the services the program
// asks for. Calling it again is harmless.

struct qv_startup_options {
    // New equations take their settings from the user's default-settings file (the programs a user
    // runs). Tests, benchmarks and fuzz targets keep the built-in settings, so that what they
    // measure does not depend on the machine's user.
    bool user_default_settings = false;
};

void qv_startup(const qv_startup_options& options = {});
