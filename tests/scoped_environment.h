// An environment variable set for a scope: the value it had, or its absence,
// comes back when the scope ends, also when an assertion leaves early. TZ is
// read again by the C library's time routines whenever it changes here.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct ScopedEnvironment {
    ScopedEnvironment(const char* variable, const std::string& value) : name(variable) {
        if (const char* old = std::getenv(name)) previous = old;
        Set(value);
    }
    ~ScopedEnvironment() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
        TimeZoneChanged();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets the variable again within the scope.
    void Set(const std::string& value) {
        setenv(name, value.c_str(), 1);
        TimeZoneChanged();
    }

  private:
    void TimeZoneChanged() {
        if (std::string_view(name) == "TZ") tzset();
    }
    const char* name;
    std::optional<std::string> previous;
};
