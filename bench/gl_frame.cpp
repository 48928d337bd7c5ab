// llvmpipe through EGL. The display is the Mesa surfaceless platform with software rendering
// forced; llvmpipe reads LP_NUM_THREADS when its screen is created, so switching between one
// thread and all threads terminates the display and initialises it again.
//
// The scene is given in Direct3D's conventions and mapped onto OpenGL's: the row-vector
// matrices load unchanged (column-major loading transposes them), the projection is followed
// by z' = 2z - w (depth range 0..1 to -1..1) and a half-pixel shift (Direct3D 9 samples pixel
// (x, y) at integer screen coordinates, OpenGL at x + 0.5), clockwise triangles are front
// faces, and rows are read back bottom-up and flipped when copied out. The per-pixel frame
// draws with the same state and a GLSL program (bench/gl_per_pixel.cpp) in place of the
// fixed-function lighting and texture environment.
#include "bench/gl_frame.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "bench/gl_per_pixel.h"
#include "scene/scene.h"

namespace bench {
namespace {

EGLDisplay g_display = EGL_NO_DISPLAY;
bool g_display_all_threads = false;

bool InitDisplay(bool all_threads, std::string* error) {
  if (g_display != EGL_NO_DISPLAY && g_display_all_threads == all_threads) return true;
  if (g_display != EGL_NO_DISPLAY) {
    eglTerminate(g_display);
    g_display = EGL_NO_DISPLAY;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  if (all_threads)
    unsetenv("LP_NUM_THREADS");
  else
    setenv("LP_NUM_THREADS", "0", 1);  // rasterise on the calling thread
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    *error = "EGL: no eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    *error = "EGL: the surfaceless Mesa platform is not available (libegl-mesa0, libgl1-mesa-dri)";
    return false;
  }
  g_display = display;
  g_display_all_threads = all_threads;
  return true;
}

bool Check(const char* what, std::string* error) {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return true;
  *error = std::string("OpenGL: ") + what + " failed, error 0x" + std::to_string(e);
  return false;
}

void ColorOf(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

// Uploads the texture's levels as stored: 32-bit BGRA rows, or DXT blocks.
bool UploadTexture(const TextureImage& texture, std::string* error) {
  GLenum compressed = 0;
  switch (texture.format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
      break;
    case D3DFMT_DXT1:
      compressed = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
      break;
    case D3DFMT_DXT3:
      compressed = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
      break;
    case D3DFMT_DXT5:
      compressed = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      break;
    default:
      *error = "OpenGL: texture format " + std::to_string(int(texture.format)) + " has no upload path here";
      return false;
  }
  for (size_t i = 0; i < texture.levels.size(); ++i) {
    const TextureLevel& level = texture.levels[i];
    if (compressed) {
      glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), compressed, level.width, level.height, 0,
                             GLsizei(level.bytes.size()), level.bytes.data());
    } else {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, level.pitch / 4);
      glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, level.width, level.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   level.bytes.data());
    }
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.levels.size()) - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
  return Check("texture upload", error);
}

}  // namespace

struct GlFrame::State {
  FrameConfig config;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint texture = 0;
  GLuint vertex_buffer = 0;
  GLuint program = 0;              // the per-pixel frame's; 0 for fixed function
  GLuint draw_fbo = 0;             // multisampled when samples > 1, else the resolve target itself
  GLuint resolve_fbo = 0;          // single-sampled colour read back each frame
  GLuint renderbuffers[3] = {};    // multisampled colour, depth-stencil, resolved colour
  std::vector<uint32_t> readback;  // BGRA rows, bottom row first
};

GlFrame::GlFrame(std::unique_ptr<State> state) : state_(std::move(state)) {}

GlFrame::~GlFrame() {
  State& s = *state_;
  if (s.context == EGL_NO_CONTEXT) return;
  eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);  // another frame's may be current
  if (s.program) glDeleteProgram(s.program);
  glDeleteFramebuffers(1, &s.resolve_fbo);
  if (s.draw_fbo != s.resolve_fbo) glDeleteFramebuffers(1, &s.draw_fbo);
  glDeleteRenderbuffers(3, s.renderbuffers);
  glDeleteBuffers(1, &s.vertex_buffer);
  glDeleteTextures(1, &s.texture);
  eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(g_display, s.context);
}

std::unique_ptr<GlFrame> GlFrame::Create(const FrameConfig& config, const TextureImage& texture, std::string* error) {
  if (!InitDisplay(config.all_threads, error)) return nullptr;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    *error = "EGL: no desktop OpenGL";
    return nullptr;
  }
  // No surface type: the context draws into framebuffer objects only.
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig egl_config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(g_display, config_attributes, &egl_config, 1, &count) || count < 1) {
    *error = "EGL: no OpenGL config";
    return nullptr;
  }
  const EGLint context_attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                       EGL_NONE};
  auto state = std::make_unique<State>();
  State& s = *state;
  s.config = config;
  s.context = eglCreateContext(g_display, egl_config, EGL_NO_CONTEXT, context_attributes);
  if (s.context == EGL_NO_CONTEXT || !eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(g_display, s.context);
    *error = "EGL: cannot make a surfaceless compatibility context current";
    return nullptr;
  }
  std::unique_ptr<GlFrame> frame(new GlFrame(std::move(state)));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  frame->renderer_ = renderer ? renderer : "";
  if (frame->renderer_.find("llvmpipe") == std::string::npos) {
    *error = "EGL: the renderer is '" + frame->renderer_ + "', not llvmpipe";
    return nullptr;
  }
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  if (config.samples > max_samples) {
    *error = "llvmpipe renders at most " + std::to_string(max_samples) + " samples";
    return nullptr;
  }

  // Framebuffers: colour and depth-stencil at the sample count, plus the resolved colour.
  const int w = config.width, h = config.height;
  glGenRenderbuffers(3, s.renderbuffers);
  glGenFramebuffers(1, &s.resolve_fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, s.renderbuffers[2]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, s.resolve_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.renderbuffers[2]);
  if (config.samples > 1) {
    glGenFramebuffers(1, &s.draw_fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, s.renderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.samples, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.draw_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.renderbuffers[0]);
  } else {
    s.draw_fbo = s.resolve_fbo;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, s.renderbuffers[1]);
  if (config.samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.samples, GL_DEPTH24_STENCIL8, w, h);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.renderbuffers[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "OpenGL: the framebuffer is incomplete";
    return nullptr;
  }
  if (config.samples > 1) glEnable(GL_MULTISAMPLE);
  glViewport(0, 0, w, h);

  // The cube, the texture and the fixed-function state, all set once.
  glGenBuffers(1, &s.vertex_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, s.vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof g_cube, g_cube, GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
  glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, normal)));

  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  if (!UploadTexture(texture, error)) return nullptr;
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  const Scene scene = MakeScene(w, h);
  // Clip-space fix-up after Direct3D's projection (column-major): z' = 2z - w, and the
  // half-pixel shift right and down.
  const float fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1.0f / float(w), -1.0f / float(h), -1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(fix);
  glMultMatrixf(&scene.projection._11);
  glMatrixMode(GL_MODELVIEW);
  // The light is given in world space: its direction is transformed by the view alone.
  glLoadMatrixf(&scene.view._11);
  float color[4];
  const float to_light[4] = {-scene.light.Direction.x, -scene.light.Direction.y, -scene.light.Direction.z, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, to_light);
  ColorOf(scene.light.Diffuse, color);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, color);
  ColorOf(scene.light.Ambient, color);
  glLightfv(GL_LIGHT0, GL_AMBIENT, color);
  const float black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  ColorOf(scene.ambient, color);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
  ColorOf(scene.material.Diffuse, color);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
  ColorOf(scene.material.Ambient, color);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  D3DXMATRIX world_view;
  D3DXMatrixMultiply(&world_view, &scene.world, &scene.view);
  glLoadMatrixf(&world_view._11);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  ColorOf(scene.clear_color, color);
  glClearColor(color[0], color[1], color[2], color[3]);
  glClearDepth(1.0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  s.readback.resize(size_t(w) * size_t(h));
  if (config.shading == Shading::kPerPixel && !(s.program = UsePerPixelProgram(scene, MakePerPixelScene(), error)))
    return nullptr;
  if (!Check("setup", error)) return nullptr;
  return frame;
}

bool GlFrame::Draw() {
  State& s = *state_;
  const int w = s.config.width, h = s.config.height;
  if (eglGetCurrentContext() != s.context) eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
  glBindFramebuffer(GL_FRAMEBUFFER, s.draw_fbo);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, 36);
  if (s.draw_fbo != s.resolve_fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.draw_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolve_fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve_fbo);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, s.readback.data());
  return glGetError() == GL_NO_ERROR;
}

void GlFrame::CopyFrame(Image* out) const {
  const State& s = *state_;
  const int w = s.config.width, h = s.config.height;
  out->width = w;
  out->height = h;
  out->pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(&out->pixels[size_t(y) * size_t(w)], &s.readback[size_t(h - 1 - y) * size_t(w)], size_t(w) * 4);
}

int GlMaxSamples() {
  std::string error;
  FrameConfig probe{64, 64, 1, false};
  TextureImage texel;
  texel.format = D3DFMT_X8R8G8B8;
  texel.levels.push_back({1, 1, 4, 1, {0xFF, 0xFF, 0xFF, 0xFF}});
  std::unique_ptr<GlFrame> frame = GlFrame::Create(probe, texel, &error);
  if (!frame) return 0;
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  return max_samples;
}

}  // namespace bench
