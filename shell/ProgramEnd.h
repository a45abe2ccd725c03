#pragma once

#include <exception>

// Thrown where the program must end at once (the location file is missing). The start-up
// catches it and ends the program through the screen registry, so no further step runs.
class ProgramEnd : public std::exception
{
public:
    explicit ProgramEnd(int exitCode = 1) : m_exitCode(exitCode) {}
    int exitCode() const { return m_exitCode; }
    const char *what() const noexcept override { return "program ended"; }

private:
    int m_exitCode;
};
