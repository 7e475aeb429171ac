#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tillwise {

/// Where a command reads a password: the terminal with echo off when there is one, otherwise
/// one line of standard input. Never the command line, which other users can read.
struct PasswordSource
{
    std::istream &in;
    bool terminal = false;
};

/// Runs `cashier add|passwd|list|disable ...`, `shop show|set ...` or `backup TARGET` on the
/// database file at `db`.
/// Returns the process exit code: 0 done, 1 refused or failed, 2 a usage error.
int runCommand(const std::string &db, const std::vector<std::string> &args, PasswordSource password,
               std::ostream &out, std::ostream &err);

/// A consistent copy of the live database through SQLite's online backup, written beside
/// `target` and renamed into place once it passed integrity_check. Throws on any failure.
void backupDatabase(const std::string &source, const std::string &target);

} // namespace tillwise
