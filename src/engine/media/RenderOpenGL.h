// RenderOpenGL: the graphics-card scaler of the media engine. A caller uploads a frame as a
// texture (optionally with a level chain for smooth reduction), sets the output size, draws a
// sub-rectangle of the frame over the whole output and reads the result back as a bitmap.
//
// OpenGL runs through EGL with no window: a compatibility-profile context is made current on the
// calling thread without a surface and draws into a framebuffer object of the next powers of two of
// the output (multisampled with antialiasing, resolved before read-back). When no display, config,
// context or complete framebuffer can be had (or the test switch forbids OpenGL), the renderer works
// in CPU mode: it keeps the frame and its level chain and samples them the way the texture unit
// does, so both modes give the same picture and the same read-back layout.
//
// A renderer belongs to the thread that called CreateRenderContext: the drawing, upload and
// read-back calls do nothing on any other thread (in both modes).
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/ImageOut.h"
#include "platform/base/Types.h"
#include "platform/media/RenderTarget.h"
#include "platform/raster/Bitmap32.h"

enum TMipmapMode { tmmOffMipmap, tmmOnMipmap, tmmGluMipmap };

// Minification filters callers choose between.
constexpr uint32_t GL_LINEAR_MIPMAP_NEAREST_FILTER = 9985;
constexpr uint32_t GL_LINEAR_MIPMAP_LINEAR_FILTER = 9987;

struct TRenderOpenGLState;

// What a texture will be drawn for: every rectangle between From and To (each side moving linearly
// from one to the other; fractions of the frame, as DrawFrame takes them) over an output of Width x
// Height. Told at the upload, it lets the CPU mode keep of the full-size level only the texels those
// draws read (a photo zoomed out reads its smaller levels alone).
struct TTextureReach {
  TFloatRect From, To;
  int32_t Width = 0, Height = 0;
};

class TRenderOpenGL {
public:
  TRenderOpenGL();
  ~TRenderOpenGL();
  TRenderOpenGL(const TRenderOpenGL&) = delete;
  TRenderOpenGL& operator=(const TRenderOpenGL&) = delete;

  int32_t mX = 0, mY = 0;           // origin of the output rectangle of the read-back
  int32_t mWidth = 0, mHeight = 0;  // output size
  bool DoubleBuffered = false;      // only stored: nothing is swapped
  uint32_t MinFilter = GL_LINEAR_MIPMAP_LINEAR_FILTER;

  // The owner thread (0 = no drawing context).
  uint32_t ThreadID() const { return FThreadID.load(); }
  void SetThreadID(uint32_t Value);
  // Non-zero while drawing works (the framebuffer object, or 1 in CPU mode).
  uintptr_t Hdc_() const { return FHdc.load(); }
  // The target shown every read-back frame; kept after the context is released.
  TRenderTarget* RenderHwnd() const { return FRenderHwnd; }
  int32_t SrcFrameWidth() const { return FSrcFrameWidth; }
  int32_t SrcFrameHeight() const { return FSrcFrameHeight; }
  uint32_t SrcFrameTex() const { return FSrcFrameTex; }
  // Texture size of the last upload.
  int32_t TexWidth() const { return FTexWidth; }
  int32_t TexHeight() const { return FTexHeight; }
  // True when drawing goes through OpenGL, False in CPU mode or without a context.
  bool UsesOpenGL() const { return FUsesGL; }

  // Makes the calling thread the owner; falls to CPU mode when OpenGL cannot draw (logged).
  void CreateRenderContext(TRenderTarget* aHwnd, bool aAntialiasing);
  // Unless AForced, only on the owner thread. RenderHwnd keeps its value.
  void ReleaseRenderContext(bool AForced);
  // Reach, when given, bounds what later DrawFrame calls draw (with the output size and MinFilter of
  // now); a draw beyond it reads the held texels nearest to those it would read.
  bool SetSrcFrameTexture(const TBitmap32& Bitmap, TMipmapMode Mode, const TTextureReach* Reach = nullptr);
  void DelFrameTexture();
  void ResizeGL(const TRect& ARect);
  // PanZoomRect: the part of the frame as fractions of its size, top-down; (0, 0, 1, 1) = whole.
  void DrawFrame(const TFloatRect& PanZoomRect);
  void DrawCurrentBitmap(TBitmap32& ABitmap);
  // The read-back buffer's bitmap (owned by the renderer, valid until the next read-back); nullptr
  // off the owner thread.
  TBitmap32* CurrentBitmap32();
  QString GPUInfo();

  // Test switches (process-wide): forbid OpenGL; cap the maximum texture size (0 = none); fail
  // context creation after the config was found.
  static void SetOpenGLForbidden(bool Value);
  static void SetMaxTextureSizeCap(int32_t Value);
  static void SetFailAfterConfig(bool Value);

  // The calling thread's identifier as ThreadID counts it.
  static uint32_t CurrentThreadId();

private:
  bool OnOwnerThread() const;
  int32_t MaxTextureSize() const;
  void ReadBack();
  void EnsureOutputSize(int32_t W, int32_t H);
  void CpuDraw(double uL, double uR, double vB, double vT);
  bool CpuUploadReach(const TBitmap32& Src, int32_t W, int32_t H, int32_t TexW, int32_t TexH, TMipmapMode Mode,
                      const TTextureReach& Reach);
  void CpuWhiteFrom(int32_t Row);
  void BecomeCpu(uint32_t Tid);

  std::atomic<uint32_t> FThreadID{0};
  std::atomic<uintptr_t> FHdc{0};
  TRenderTarget* FRenderHwnd = nullptr;
  TRenderTargetRef FTarget;
  bool FIsAntialiasing = false;
  bool FUsesGL = false;
  TImageOut FOutImage;
  TColor FBackColor = 0;
  int32_t FSrcFrameWidth = 0, FSrcFrameHeight = 0;
  int32_t FTexWidth = 0, FTexHeight = 0;
  uint32_t FSrcFrameTex = 0;
  TMipmapMode FMode = tmmOffMipmap;
  uint32_t FTexMinFilter = 0;  // minification filter of the current texture
  std::vector<uint8_t> fTexBuf;
  // CPU mode with a reach: the full-size level's texels read (FLevel0, in the level's rows as stored,
  // bottom-up), held apart; fTexBuf then holds the chain from the next level on.
  bool FLevel0Apart = false;
  TRect FLevel0;
  std::vector<uint8_t> FLevel0Buf;
  TRect FViewport;
  int32_t FOutW = 0, FOutH = 0;  // size of the drawing buffer (framebuffer or CPU buffer)
  std::vector<uint8_t> FCpuOut;  // CPU mode: the drawn block, bottom-up BGRA rows of FOutW
  int32_t FCpuWhiteFrom = 0;     // CPU mode: FCpuOut's rows from this one on are white, their pages given back
  std::unique_ptr<TRenderOpenGLState> FGL;
};

// Next power of two of N (N itself when it is one; 1 for N below 1).
int32_t NextPowerOfTwo(int32_t N);
