// The least a program can do to show a frame the way felt's window does: SDL
// video, a window with an OpenGL ES 2 context (8-bit stencil, double
// buffered), one clear and one present. bench/first_frame.sh times it against
// `felt --window --frames 1`; with `--hold SECONDS` the window stays open that
// long after the present, so bench/window_memory.sh can read the memory an
// empty GL window holds (the floor under felt's).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;

}  // namespace

int main(int argc, char** argv) {
  const int holdSeconds = argc == 3 && std::strcmp(argv[1], "--hold") == 0 ? std::atoi(argv[2]) : 0;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("first frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 667,
                                        375, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "no OpenGL ES context: %s\n", SDL_GetError());
    return 2;
  }
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  clearColor(0, 0, 0, 1);
  clear(kColorBufferBit);
  SDL_GL_SwapWindow(window);
  for (Uint32 end = SDL_GetTicks() + static_cast<Uint32>(holdSeconds) * 1000; SDL_GetTicks() < end;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_Delay(50);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
