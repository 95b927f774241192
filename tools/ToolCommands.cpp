/*
 * Keeps the list of commands, which each QVToolCommand joins by its constructor and Find searches
 * by exact name.
 */
#include "ToolCommands.h"

#include <cstring>

namespace {
std::vector<const QVToolCommand*>& Registry() {
    // Built on first use, so constructors of static commands in other source files can run in
    // whatever order.
    static std::vector<const QVToolCommand*> commands;
    return commands;
}
}  // namespace

QVToolCommand::QVToolCommand(const char* n, const char* u, QVToolMain m, const char* h)
    : name(n), usage(u), main(m), help(h) {
    Registry().push_back(this);
}

const std::vector<const QVToolCommand*>& QVToolCommand::All() { return Registry(); }

const QVToolCommand* QVToolCommand::Find(const char* n) {
    for (const QVToolCommand* c : Registry())
        if (strcmp(c->name, n) == 0) return c;
    return nullptr;
}
