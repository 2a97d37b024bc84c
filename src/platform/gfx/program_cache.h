// Linking GL programs from GLSL texts, kept as the driver's own binaries in a folder so that a later start links
// them without compiling: the driver's compiler is then never loaded, which saves its time and its memory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace sq::gl {

struct ProgramText {
    std::string name;          // names the binary's file and the link error ("NAME link: ...")
    std::string vertexFile;    // names the stage in its compile error ("FILE: ...")
    std::string fragmentFile;
    std::string vertex, fragment;  // the whole texts, version line included
};

// The folder binaries go to; empty (the default) keeps none. Made when the first binary is written.
void SetProgramCacheFolder(const std::filesystem::path& folder);
const std::filesystem::path& ProgramCacheFolder();

// How a program was linked.
enum class LinkedFrom { Failed, Binary, Source };

// Links the program into the current context: from the kept binary when one was made from these very texts by this
// driver and is whole, else compiled from the texts (keeping its binary for next time). A binary the driver refuses,
// or a file that is cut short, damaged or from other texts, is compiled again and replaced; nothing of it reaches
// the driver unchecked. On failure *handle is 0 and *error names the stage's file and the compiler's log.
LinkedFrom LinkProgram(const ProgramText& text, uint32_t* handle, std::string* error);

}  // namespace sq::gl
