// The plainest first frame, the baseline of bench_startup: an empty SDL window with a GL ES 3 context (the same
// attributes as the game's), cleared and presented once, then the same log line as the game's host. Built a second
// time with BASELINE_FIRST_DRAW, it also draws one triangle with the plainest shader program: the least any first
// frame that draws something pays for its first program (a software driver compiles it at the first draw).
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

namespace {
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "error: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("Empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "error: no GL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::printf("Start-up: window and context at %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - g_programStart)
                                           .count()));
    glClearColor(0.99f, 0.91f, 0.94f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#ifdef BASELINE_FIRST_DRAW
    const char* vs = "#version 300 es\nvoid main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), "
                     "float(gl_VertexID & 2)); gl_Position = vec4(p * 2.0 - 1.0, 0.5, 1.0); }";
    const char* fs = "#version 300 es\nprecision mediump float; uniform vec4 u_Color; out vec4 o_Color; "
                     "void main() { o_Color = u_Color; }";
    const GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glCompileShader(v);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(f);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_Color"), 0.8f, 0.5f, 0.6f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
#endif
    SDL_GL_SwapWindow(window);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_programStart);
    std::printf("First frame presented after %lld ms\n", static_cast<long long>(ms.count()));
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
