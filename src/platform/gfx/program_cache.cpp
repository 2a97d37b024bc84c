// Program binaries in a folder, one file a program: a header that says which texts and which driver made it and
// a checksum of the driver's bytes, then those bytes.
#include "platform/gfx/program_cache.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/gfx/gl.h"

namespace sq::gl {
namespace {

namespace fs = std::filesystem;

std::filesystem::path g_folder;
bool g_warned = false;  // a folder that takes no files says so once, not for every program

#if !defined(__EMSCRIPTEN__)
void CouldNotKeep(const fs::path& path) {
    const std::string line = path.string() + ": could not keep the compiled program; it is compiled again next time";
    if (g_warned) {
        Log::Debug(line);
        return;
    }
    g_warned = true;
    Log::Warning(line);
}
#endif

constexpr char kMagic[8] = {'S', 'Q', 'P', 'R', 'O', 'G', '1', '\n'};
constexpr size_t kHeaderBytes = 8 + 8 + 4 + 4 + 8;
constexpr uint32_t kMaxBinaryBytes = 16u << 20;

// A text with its end marked, so that two texts cannot run into each other.
uint64_t ChecksumOfText(uint64_t h, const std::string& s) { return Checksum(Checksum(h, s.data(), s.size()), "", 1); }

std::string GlString(GLenum which) {
    const auto* s = reinterpret_cast<const char*>(glGetString(which));
    return s ? s : "";
}

// The texts and the driver that compiled them: a driver updated since reads as another key.
uint64_t KeyOf(const ProgramText& text) {
    uint64_t h = ChecksumOfText(kChecksumStart, text.vertex);
    h = ChecksumOfText(h, text.fragment);
    for (GLenum s : {GL_VENDOR, GL_RENDERER, GL_VERSION}) h = ChecksumOfText(h, GlString(s));
    return h;
}

fs::path FileOf(const std::string& name) {
    std::string file;
    for (char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return g_folder / (file + ".bin");
}

template <class T>
T Read(const std::vector<char>& bytes, size_t at) {
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

bool BinariesSupported() {
#if defined(__EMSCRIPTEN__)
    return false;  // WebGL has no program binaries
#else
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
#endif
}

bool Linked(GLuint program) {
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok != 0;
}

// A program from the kept file, or 0 when there is none that fits (a stale or damaged one is left to be replaced).
GLuint FromBinary(const ProgramText& text, uint64_t key) {
    const fs::path path = FileOf(text.name);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size < kHeaderBytes || size > kHeaderBytes + kMaxBinaryBytes) return 0;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != size || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return 0;
    const auto format = Read<uint32_t>(bytes, 16);
    const auto length = Read<uint32_t>(bytes, 20);
    if (Read<uint64_t>(bytes, 8) != key || length != size - kHeaderBytes ||
        Read<uint64_t>(bytes, 24) != Checksum(kChecksumStart, bytes.data() + kHeaderBytes, length))
        return 0;
#if defined(__EMSCRIPTEN__)
    (void)format;
    return 0;
#else
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + kHeaderBytes, GLsizei(length));
    if (Linked(program)) return program;
    glDeleteProgram(program);
    Log::Debug(path.string() + ": the driver refused the kept program; compiling it again");
    return 0;
#endif
}

void Keep(const ProgramText& text, uint64_t key, GLuint program) {
#if !defined(__EMSCRIPTEN__)
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint32_t(length) > kMaxBinaryBytes) return;
    std::vector<char> bytes(kHeaderBytes + size_t(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + kHeaderBytes);
    if (written != length) return;
    const auto put = [&](size_t at, auto v) { std::memcpy(bytes.data() + at, &v, sizeof v); };
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    put(8, key);
    put(16, uint32_t(format));
    put(20, uint32_t(length));
    put(24, Checksum(kChecksumStart, bytes.data() + kHeaderBytes, size_t(length)));
    std::error_code ec;
    fs::create_directories(g_folder, ec);
    const fs::path path = FileOf(text.name), part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(part, ec);
            CouldNotKeep(part);
            return;
        }
    }
    fs::rename(part, path, ec);  // whole or not at all: a reader never sees half a file
    if (ec) {
        fs::remove(part, ec);
        CouldNotKeep(path);
    }
#else
    (void)text, (void)key, (void)program;
#endif
}

// A shader's or program's log, without the driver's closing NUL and newlines.
std::string InfoLog(GLuint object, bool program) {
    GLint len = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    std::string s(size_t(len > 1 ? len : 1), '\0');
    if (program) glGetProgramInfoLog(object, len, nullptr, s.data());
    else glGetShaderInfoLog(object, len, nullptr, s.data());
    while (!s.empty() && (s.back() == '\0' || s.back() == '\n')) s.pop_back();
    return s;
}

GLuint CompileStage(GLenum stage, const std::string& text, const std::string& file, std::string* error) {
    GLuint sh = glCreateShader(stage);
    const char* p = text.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    const std::string s = InfoLog(sh, false);
    *error = file + ": " + (s.empty() ? "compile failed (no log)" : s);
    glDeleteShader(sh);
    return 0;
}

GLuint FromSource(const ProgramText& text, bool retrievable, std::string* error) {
    GLuint program = 0;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, text.vertex, text.vertexFile, error);
    const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, text.fragment, text.fragmentFile, error) : 0;
    if (vs && fs) {
        program = glCreateProgram();
#if !defined(__EMSCRIPTEN__)
        if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
        (void)retrievable;
#endif
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        if (!Linked(program)) {
            *error = text.name + " link: " + InfoLog(program, true);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The program keeps what it needs; the stages' objects would only hold the driver's copies of them.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

}  // namespace

void SetProgramCacheFolder(const std::filesystem::path& folder) {
    g_folder = folder;
    g_warned = false;
}
const std::filesystem::path& ProgramCacheFolder() { return g_folder; }

LinkedFrom LinkProgram(const ProgramText& text, uint32_t* handle, std::string* error) {
    const bool cached = !g_folder.empty() && BinariesSupported();
    const uint64_t key = cached ? KeyOf(text) : 0;
    if (cached) {
        if (const GLuint program = FromBinary(text, key)) {
            *handle = program;
            return LinkedFrom::Binary;
        }
    }
    *handle = FromSource(text, cached, error);
    if (!*handle) return LinkedFrom::Failed;
    if (cached) Keep(text, key, *handle);
    return LinkedFrom::Source;
}

}  // namespace sq::gl
