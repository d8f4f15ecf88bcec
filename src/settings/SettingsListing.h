// `wirbelix --settings`: prints every stored key, value name, type and value as readable text,
// so a user can see what the program keeps. Only reads: never creates, moves or changes the
// settings file; a file it cannot list is described (damaged, another program's database,
// unreadable).
#pragma once

#include <cstdio>

namespace wirbelix {

// Writes the listing to out. Returns the process exit code: 0 for a listing (also of a missing
// or empty store), 1 for a file that cannot be listed.
int PrintSettings(std::FILE* out);

// The console command: argv[0] is the option.
int RunSettingsCommand(int argc, char** argv);

}  // namespace wirbelix
