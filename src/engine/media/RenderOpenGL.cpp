#include "engine/media/RenderOpenGL.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "foundation/AppLog.h"

namespace {

std::atomic<bool> RenderGLForbidden{false};
std::atomic<int32_t> RenderGLTextureCap{0};
std::atomic<bool> RenderGLFailAfterConfig{false};
std::atomic<bool> RenderGLCpuLogged{false};
constexpr int32_t RenderCpuMaxTexture = 16384;

void RenderLogE(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

// The process-wide EGL display, initialised once and kept (terminating it would end every other
// renderer's context).
EGLDisplay RenderEglDisplay() {
  static std::once_flag Once;
  static EGLDisplay Display = EGL_NO_DISPLAY;
  std::call_once(Once, [] {
    EGLDisplay D = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (D == EGL_NO_DISPLAY) return;
    EGLint Major = 0, Minor = 0;
    if (eglInitialize(D, &Major, &Minor) != EGL_TRUE) return;
    Display = D;
  });
  return Display;
}

}  // namespace

struct TRenderOpenGLState {
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Context = EGL_NO_CONTEXT;
  GLuint Fbo = 0, Color = 0, Depth = 0;        // the drawn (or resolved) framebuffer
  GLuint MsFbo = 0, MsColor = 0, MsDepth = 0;  // multisampled framebuffer with antialiasing
  GLint Samples = 0;
  GLint MaxTexture = 0;

  void DeleteBuffers() {
    if (Fbo) glDeleteFramebuffers(1, &Fbo);
    if (MsFbo) glDeleteFramebuffers(1, &MsFbo);
    GLuint Rbs[4] = {Color, Depth, MsColor, MsDepth};
    for (GLuint R : Rbs)
      if (R) glDeleteRenderbuffers(1, &R);
    Fbo = Color = Depth = MsFbo = MsColor = MsDepth = 0;
  }

  // (Re)makes the framebuffers at W × H; False when one is incomplete.
  bool MakeBuffers(int32_t W, int32_t H) {
    DeleteBuffers();
    auto Make = [&](GLuint& F, GLuint& C, GLuint& D, GLint S) {
      glGenFramebuffers(1, &F);
      glBindFramebuffer(GL_FRAMEBUFFER, F);
      glGenRenderbuffers(1, &C);
      glBindRenderbuffer(GL_RENDERBUFFER, C);
      if (S > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, S, GL_RGBA8, W, H);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, C);
      glGenRenderbuffers(1, &D);
      glBindRenderbuffer(GL_RENDERBUFFER, D);
      if (S > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, S, GL_DEPTH_COMPONENT24, W, H);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, W, H);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, D);
      return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool Ok = Make(Fbo, Color, Depth, 0);
    if (Ok && Samples > 0) Ok = Make(MsFbo, MsColor, MsDepth, Samples);
    glBindFramebuffer(GL_FRAMEBUFFER, MsFbo ? MsFbo : Fbo);
    return Ok;
  }

  void Destroy() {
    if (Context == EGL_NO_CONTEXT) return;
    if (eglGetCurrentContext() == Context) DeleteBuffers();
    eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(Display, Context);
    Context = EGL_NO_CONTEXT;
  }
};

int32_t NextPowerOfTwo(int32_t N) {
  if (N <= 1) return 1;
  int32_t P = 1;
  while (P < N && P < (1 << 30)) P <<= 1;
  return P;
}

void TRenderOpenGL::SetOpenGLForbidden(bool Value) { RenderGLForbidden = Value; }
void TRenderOpenGL::SetMaxTextureSizeCap(int32_t Value) { RenderGLTextureCap = std::max(0, Value); }
void TRenderOpenGL::SetFailAfterConfig(bool Value) { RenderGLFailAfterConfig = Value; }
uint32_t TRenderOpenGL::CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

TRenderOpenGL::TRenderOpenGL() = default;

TRenderOpenGL::~TRenderOpenGL() {
  if (FSrcFrameTex != 0 || FSrcFrameWidth != 0) {
    if (OnOwnerThread()) DelFrameTexture();
    else FSrcFrameTex = 0;
  }
  // A context still current elsewhere is ended here, whichever thread frees the renderer.
  ReleaseRenderContext(!OnOwnerThread() && FGL != nullptr);
  if (FGL) FGL->Destroy();
  fTexBuf.clear();
}

void TRenderOpenGL::SetThreadID(uint32_t Value) {
  if (FThreadID != Value) FThreadID = Value;
}

bool TRenderOpenGL::OnOwnerThread() const {
  const uint32_t Tid = FThreadID.load();
  return Tid != 0 && Tid == CurrentThreadId();
}

void TRenderOpenGL::BecomeCpu(uint32_t Tid) {
  FUsesGL = false;
  if (!RenderGLCpuLogged.exchange(true) && AppLog)
    AppLog->LogI("TRenderOpenGL: OpenGL is not available, frames are drawn by the CPU");
  FHdc = 1;
  FThreadID = Tid;
}

void TRenderOpenGL::CreateRenderContext(TRenderTarget* aHwnd, bool aAntialiasing) {
  ReleaseRenderContext(false);
  const uint32_t Tid = CurrentThreadId();
  FRenderHwnd = aHwnd;
  FTarget = TRenderTargetRef(aHwnd);
  FIsAntialiasing = aAntialiasing;
  FOutW = FOutH = 0;
  if (RenderGLForbidden) return BecomeCpu(Tid);
  const QString Where = QStringLiteral("TRenderOpenGL.CreateRenderContext:  ");
  auto State = std::make_unique<TRenderOpenGLState>();
  State->Display = RenderEglDisplay();
  if (State->Display == EGL_NO_DISPLAY) {
    RenderLogE(Where + "no EGL display");
    return BecomeCpu(Tid);
  }
  const EGLint ConfigAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig Config = nullptr;
  EGLint Count = 0;
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE ||
      eglChooseConfig(State->Display, ConfigAttribs, &Config, 1, &Count) != EGL_TRUE || Count < 1) {
    RenderLogE(Where + "no OpenGL config");
    return BecomeCpu(Tid);
  }
  if (RenderGLFailAfterConfig) {
    RenderLogE(Where + "context creation failed");
    return BecomeCpu(Tid);
  }
  const EGLint ContextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                   EGL_NONE};
  State->Context = eglCreateContext(State->Display, Config, EGL_NO_CONTEXT, ContextAttribs);
  if (State->Context == EGL_NO_CONTEXT)
    State->Context = eglCreateContext(State->Display, Config, EGL_NO_CONTEXT, nullptr);
  if (State->Context == EGL_NO_CONTEXT) {
    RenderLogE(Where + "context creation failed");
    return BecomeCpu(Tid);
  }
  if (eglMakeCurrent(State->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, State->Context) != EGL_TRUE) {
    RenderLogE(Where + "the context cannot be made current");
    State->Destroy();
    return BecomeCpu(Tid);
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &State->MaxTexture);
  if (aAntialiasing) {
    GLint MaxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &MaxSamples);
    State->Samples = std::clamp(MaxSamples, 0, 6);
  }
  if (!State->MakeBuffers(1, 1)) {
    RenderLogE(Where + "the framebuffer is incomplete");
    State->Destroy();
    return BecomeCpu(Tid);
  }
  glShadeModel(GL_SMOOTH);
  glClearColor(0, 0, 0, 0.5f);
  FOutW = FOutH = 1;
  FGL = std::move(State);
  FUsesGL = true;
  FHdc = FGL->Fbo;
  FThreadID = Tid;
}

void TRenderOpenGL::ReleaseRenderContext(bool AForced) {
  if (!AForced && !OnOwnerThread()) return;
  if (FGL) {
    if (OnOwnerThread()) {
      if (FSrcFrameTex) glDeleteTextures(1, &FSrcFrameTex);
      FGL->Destroy();
    } else {
      // Another thread cannot touch the owner's names; the context goes with its objects.
      if (FGL->Context != EGL_NO_CONTEXT) eglDestroyContext(FGL->Display, FGL->Context);
      FGL->Context = EGL_NO_CONTEXT;
    }
    FGL.reset();
  }
  FSrcFrameTex = 0;
  FUsesGL = false;
  FCpuOut.clear();
  FCpuWhiteFrom = 0;
  fTexBuf.clear();
  FLevel0Buf.clear();
  FLevel0Apart = false;
  FOutW = FOutH = 0;
  FHdc = 0;
  FThreadID = 0;
}

int32_t TRenderOpenGL::MaxTextureSize() const {
  int32_t M = FUsesGL && FGL && FGL->MaxTexture > 0 ? FGL->MaxTexture : RenderCpuMaxTexture;
  const int32_t Cap = RenderGLTextureCap.load();
  if (Cap > 0) M = std::min(M, Cap);
  return std::max(1, M);
}

void TRenderOpenGL::DelFrameTexture() {
  if (FSrcFrameTex == 0) return;
  if (FUsesGL && OnOwnerThread()) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &FSrcFrameTex);
  }
  FSrcFrameTex = 0;
  // The pixels go back to the system: a photo's texture is tens of megabytes.
  if (!FUsesGL) std::vector<uint8_t>().swap(fTexBuf);
  std::vector<uint8_t>().swap(FLevel0Buf);
  FLevel0Apart = false;
}

namespace {

// Gives the whole pages of Bytes bytes at Base, which hold zeros, back to the system: they read as
// zeros again, without being resident, until something writes to them.
void RenderCpuReleaseZeros(uint8_t* Base, size_t Bytes) {
  const auto Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (Page == 0 || Bytes < Page) return;
  const uintptr_t From = (reinterpret_cast<uintptr_t>(Base) + Page - 1) / Page * Page;
  const uintptr_t To = (reinterpret_cast<uintptr_t>(Base) + Bytes) / Page * Page;
  if (To > From) madvise(reinterpret_cast<void*>(From), To - From, MADV_DONTNEED);
}

}  // namespace

namespace {

// The texels of a level of TexW x TexH whose first W x H are the picture (rows as stored, bottom-up)
// that a draw of R reads, with Margin more on every side; cut to the level.
TRect RenderCpuTexelsOf(double L, double T, double R, double B, int32_t W, int32_t H, int32_t TexW, int32_t TexH,
                        int32_t Margin) {
  const double X0 = std::min(L, R) * W - 0.5, X1 = std::max(L, R) * W - 0.5;
  const double Y0 = TexH - std::max(T, B) * H - 0.5, Y1 = TexH - std::min(T, B) * H - 0.5;
  const auto Cut = [](double V, int32_t N) { return int32_t(std::clamp(V, 0.0, double(N))); };
  return TRect(Cut(std::floor(X0) - Margin, TexW), Cut(std::floor(Y0) - Margin, TexH),
               Cut(std::floor(X1) + 2 + Margin, TexW), Cut(std::floor(Y1) + 2 + Margin, TexH));
}

// The part of [0, 1] where |F0 + (F1 - F0) t| <= Limit, as [From, To]; false when empty.
bool RenderCpuWithin(double F0, double F1, double Limit, double& From, double& To) {
  const double D = F1 - F0;
  if (D == 0) {
    From = 0;
    To = 1;
    return std::fabs(F0) <= Limit;
  }
  const double A = (-Limit - F0) / D, B = (Limit - F0) / D;
  From = std::max(0.0, std::min(A, B));
  To = std::min(1.0, std::max(A, B));
  return From <= To;
}

}  // namespace

bool TRenderOpenGL::CpuUploadReach(const TBitmap32& Src, int32_t W, int32_t H, int32_t TexW, int32_t TexH,
                                   TMipmapMode Mode, const TTextureReach& Reach) {
  if (Reach.Width < 1 || Reach.Height < 1 || Mode == tmmGluMipmap || TexW < 2 || TexH < 2) return false;
  const TFloatRect& A = Reach.From;
  const TFloatRect& B = Reach.To;
  for (const float V : {A.Left, A.Top, A.Right, A.Bottom, B.Left, B.Top, B.Right, B.Bottom})
    if (!std::isfinite(V)) return false;
  const uint32_t Filter = Mode == tmmOffMipmap ? GL_LINEAR : MinFilter;
  // The full-size level is read while the level of detail (log2 of the texels an output pixel
  // spans) stays below: 0.5 for the nearest level, 1 between two levels; always without a chain.
  double Limit = INFINITY;
  if (Mode == tmmOnMipmap && Filter == GL_LINEAR_MIPMAP_NEAREST_FILTER) Limit = std::sqrt(2.0);
  if (Mode == tmmOnMipmap && Filter == GL_LINEAR_MIPMAP_LINEAR_FILTER) Limit = 2.0;
  Limit *= 1.001;
  // The texels an output pixel spans along each side move linearly between the two rectangles.
  const double SX = double(W) / Reach.Width, SY = double(H) / Reach.Height;
  double F1 = 0, T1 = 1, F2 = 0, T2 = 1;
  const bool Read = RenderCpuWithin((double(A.Right) - A.Left) * SX, (double(B.Right) - B.Left) * SX, Limit, F1, T1) &&
                    RenderCpuWithin((double(A.Bottom) - A.Top) * SY, (double(B.Bottom) - B.Top) * SY, Limit, F2, T2) &&
                    std::max(F1, F2) <= std::min(T1, T2);
  TRect Held(0, 0, 0, 0);
  if (Read) {
    // Each side moves linearly: the rectangles between the ends of that part lie within theirs.
    const double From = std::max(0.0, std::max(F1, F2) - 1e-4), To = std::min(1.0, std::min(T1, T2) + 1e-4);
    const auto At = [&](double t, float TFloatRect::*Side) { return double(A.*Side) + (double(B.*Side) - A.*Side) * t; };
    const TRect R0 = RenderCpuTexelsOf(At(From, &TFloatRect::Left), At(From, &TFloatRect::Top),
                                       At(From, &TFloatRect::Right), At(From, &TFloatRect::Bottom), W, H, TexW, TexH, 2);
    const TRect R1 = RenderCpuTexelsOf(At(To, &TFloatRect::Left), At(To, &TFloatRect::Top), At(To, &TFloatRect::Right),
                                       At(To, &TFloatRect::Bottom), W, H, TexW, TexH, 2);
    Held = TRect(std::min(R0.Left, R1.Left), std::min(R0.Top, R1.Top), std::max(R0.Right, R1.Right),
                 std::max(R0.Bottom, R1.Bottom));
    if (Held.Right <= Held.Left || Held.Bottom <= Held.Top) Held = TRect(0, 0, 0, 0);
  }
  std::vector<uint8_t>().swap(fTexBuf);
  std::vector<uint8_t>().swap(FLevel0Buf);
  // The full-size level's texels read: the picture's, zeros in the padding.
  const int32_t HW = Held.Width(), HH = Held.Height();
  FLevel0Buf.assign(static_cast<size_t>(HW) * HH * 4, 0);
  for (int32_t r = Held.Top; r < Held.Bottom; ++r) {
    const int32_t y = TexH - 1 - r;
    const int32_t X1 = std::min(Held.Right, W);
    if (y >= H || X1 <= Held.Left) continue;
    std::memcpy(FLevel0Buf.data() + static_cast<size_t>(r - Held.Top) * HW * 4,
                reinterpret_cast<const uint8_t*>(Src.ScanLine(y)) + static_cast<size_t>(Held.Left) * 4,
                static_cast<size_t>(X1 - Held.Left) * 4);
  }
  if (Mode == tmmOnMipmap) {
    // The next level straight from the picture, as the chain builds it from the full-size level (each
    // texel the mean of four, zeros past the picture), and the smaller ones from it.
    const int32_t LW = TexW / 2, LH = TexH / 2;
    const int32_t UW = std::min(std::max(1, W / 2), LW), UH = std::min(std::max(1, H / 2), LH);
    fTexBuf.reserve(ImageOutLevelChainBytes(static_cast<uint32_t>(LW), static_cast<uint32_t>(LH), 4));
    fTexBuf.assign(static_cast<size_t>(LW) * LH * 4, 0);
    const auto Byte = [&](int32_t X, int32_t Y, int32_t c) -> uint32_t {
      return X < W && Y < H ? reinterpret_cast<const uint8_t*>(Src.ScanLine(Y))[static_cast<size_t>(X) * 4 + c] : 0u;
    };
    for (int32_t y = 0; y < UH; ++y) {
      uint8_t* Out = fTexBuf.data() + static_cast<size_t>(LH - 1 - y) * LW * 4;
      for (int32_t x = 0; x < UW; ++x)
        for (int32_t c = 0; c < 4; ++c)
          Out[x * 4 + c] = static_cast<uint8_t>((Byte(2 * x, 2 * y, c) + Byte(2 * x + 1, 2 * y, c) +
                                                 Byte(2 * x, 2 * y + 1, c) + Byte(2 * x + 1, 2 * y + 1, c)) >>
                                                2);
    }
    ImageOutBuildLevels(fTexBuf, static_cast<uint32_t>(LW), static_cast<uint32_t>(LH), 4, static_cast<uint32_t>(UW),
                        static_cast<uint32_t>(UH), true);
    size_t Offset = 0;
    int32_t CW = LW, CH = LH, UsedH = UH;
    for (;;) {
      RenderCpuReleaseZeros(fTexBuf.data() + Offset, static_cast<size_t>(CH - UsedH) * CW * 4);
      if (CW / 2 < 1 || CH / 2 < 1) break;
      Offset += static_cast<size_t>(CW) * CH * 4;
      CW /= 2;
      CH /= 2;
      UsedH = std::min(std::max(1, UsedH / 2), CH);
    }
  }
  FLevel0Apart = true;
  FLevel0 = Held;
  FTexWidth = TexW;
  FTexHeight = TexH;
  FMode = Mode;
  FTexMinFilter = Mode == tmmOffMipmap ? GL_LINEAR : MinFilter;
  FSrcFrameTex = 1;
  FSrcFrameWidth = W;
  FSrcFrameHeight = H;
  return true;
}

bool TRenderOpenGL::SetSrcFrameTexture(const TBitmap32& Bitmap, TMipmapMode Mode, const TTextureReach* Reach) {
  if (!OnOwnerThread() || Bitmap.Empty()) return false;
  DelFrameTexture();
  int32_t W = Bitmap.Width(), H = Bitmap.Height();
  const int32_t M = MaxTextureSize();
  int32_t TexW = NextPowerOfTwo(W), TexH = NextPowerOfTwo(H);
  if (TexW > M) {
    TexW = M;
    TexH = NextPowerOfTwo(static_cast<int32_t>(std::nearbyint(double(M) / W * H)));
  }
  if (TexH > M) {
    TexH = M;
    TexW = NextPowerOfTwo(static_cast<int32_t>(std::nearbyint(double(M) / H * W)));
  }
  TexW = std::min(TexW, M);
  // A frame larger than the texture is scaled down to fit it before it is copied.
  const TBitmap32* Src = &Bitmap;
  TBitmap32 Scaled;
  if (W > TexW || H > TexH) {
    const double S = std::min(double(TexW) / W, double(TexH) / H);
    const int32_t SW = std::clamp(static_cast<int32_t>(std::nearbyint(W * S)), 1, TexW);
    const int32_t SH = std::clamp(static_cast<int32_t>(std::nearbyint(H * S)), 1, TexH);
    const QImage In(reinterpret_cast<const uchar*>(Bitmap.Bits()), W, H, W * 4, QImage::Format_ARGB32);
    const QImage Out = In.scaled(SW, SH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
    Scaled.SetSize(SW, SH);
    for (int32_t y = 0; y < SH; ++y)
      std::memcpy(Scaled.ScanLine(y), Out.constScanLine(y), static_cast<size_t>(SW) * 4);
    Src = &Scaled;
    W = SW;
    H = SH;
  }
  if (!FUsesGL && Reach && CpuUploadReach(*Src, W, H, TexW, TexH, Mode, *Reach)) return true;
  // The buffer is made once at its final size: the level chain, where this mode builds one in it.
  const bool Chain = FUsesGL ? Mode == tmmOnMipmap : Mode == tmmOnMipmap || Mode == tmmGluMipmap;
  const size_t Level0 = static_cast<size_t>(TexW) * TexH * 4;
  const size_t Need = Chain ? ImageOutLevelChainBytes(static_cast<uint32_t>(TexW), static_cast<uint32_t>(TexH), 4) : Level0;
  if (fTexBuf.capacity() != Need) {
    std::vector<uint8_t>().swap(fTexBuf);
    fTexBuf.reserve(Need);
  }
  fTexBuf.assign(Level0, 0);
  for (int32_t y = 0; y < H; ++y)
    std::memcpy(fTexBuf.data() + static_cast<size_t>(TexH - 1 - y) * TexW * 4, Src->ScanLine(y),
                static_cast<size_t>(W) * 4);
  FTexWidth = TexW;
  FTexHeight = TexH;
  FMode = Mode;
  FTexMinFilter = Mode == tmmOffMipmap ? GL_LINEAR : MinFilter;
  bool Result = true;
  if (FUsesGL) {
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &FSrcFrameTex);
    glBindTexture(GL_TEXTURE_2D, FSrcFrameTex);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(FTexMinFilter));
    // Clamped edges in every mode, so the border never samples the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (Mode == tmmOffMipmap) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TexW, TexH, 0, GL_BGRA, GL_UNSIGNED_BYTE, fTexBuf.data());
    } else if (Mode == tmmOnMipmap) {
      const int32_t L = ImageOutBuildLevels(fTexBuf, static_cast<uint32_t>(TexW), static_cast<uint32_t>(TexH), 4,
                                            static_cast<uint32_t>(W), static_cast<uint32_t>(H), true);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, L - 1));
      size_t Offset = 0;
      for (int32_t k = 0; k < L; ++k) {
        const int32_t LW = std::max(1, TexW >> k), LH = std::max(1, TexH >> k);
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGBA8, LW, LH, 0, GL_BGRA, GL_UNSIGNED_BYTE, fTexBuf.data() + Offset);
        if (glGetError() != GL_NO_ERROR) {
          Result = false;
          break;
        }
        Offset += static_cast<size_t>(LW) * LH * 4;
      }
    } else {
      gluBuild2DMipmaps(GL_TEXTURE_2D, 4, TexW, TexH, GL_BGRA, GL_UNSIGNED_BYTE, fTexBuf.data());
    }
    if (Result) glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<uint8_t>().swap(fTexBuf);
  } else {
    // CPU mode keeps the texture and its level chain (for the glu mode the chain covers the whole
    // texture, padding included, as the library builds it).
    if (Mode == tmmOnMipmap)
      ImageOutBuildLevels(fTexBuf, static_cast<uint32_t>(TexW), static_cast<uint32_t>(TexH), 4,
                          static_cast<uint32_t>(W), static_cast<uint32_t>(H), true);
    else if (Mode == tmmGluMipmap)
      ImageOutBuildLevels(fTexBuf, static_cast<uint32_t>(TexW), static_cast<uint32_t>(TexH), 4,
                          static_cast<uint32_t>(TexW), static_cast<uint32_t>(TexH), true);
    // The rows below the picture (the padding to a power of two, zeros) stay readable as zeros
    // without being resident: a 4000 x 3000 photo pads 18 MB, and its smaller levels 6 MB more.
    // The glu mode's levels cover the padding too: only its level 0 is given back.
    size_t Offset = 0;
    int32_t LW = TexW, LH = TexH, UsedH = H;
    for (;;) {
      RenderCpuReleaseZeros(fTexBuf.data() + Offset, static_cast<size_t>(LH - UsedH) * LW * 4);
      if (Mode != tmmOnMipmap || LW / 2 < 1 || LH / 2 < 1) break;
      Offset += static_cast<size_t>(LW) * LH * 4;
      LW /= 2;
      LH /= 2;
      UsedH = std::min(std::max(1, UsedH / 2), LH);
    }
    FSrcFrameTex = 1;
  }
  FSrcFrameWidth = W;
  FSrcFrameHeight = H;
  return Result;
}

void TRenderOpenGL::EnsureOutputSize(int32_t W, int32_t H) {
  W = NextPowerOfTwo(W);
  H = NextPowerOfTwo(H);
  if (W == FOutW && H == FOutH) return;
  if (FUsesGL) {
    if (!FGL->MakeBuffers(W, H)) {
      RenderLogE(QStringLiteral("TRenderOpenGL.ResizeGL: the framebuffer of %1 x %2 is incomplete").arg(W).arg(H));
      FGL->MakeBuffers(1, 1);
      W = H = 1;
    }
    FHdc = FGL->Fbo;
  } else {
    FCpuOut.assign(static_cast<size_t>(W) * H * 4, 0);
    FCpuWhiteFrom = H;
    // Zeros until drawn: the pages go back, and only the rows a draw writes come again.
    RenderCpuReleaseZeros(FCpuOut.data(), FCpuOut.size());
  }
  FOutW = W;
  FOutH = H;
}

void TRenderOpenGL::CpuWhiteFrom(int32_t Row) {
  FCpuWhiteFrom = std::clamp(Row, 0, FOutH);
  const size_t From = static_cast<size_t>(FCpuWhiteFrom) * FOutW * 4;
  if (From < FCpuOut.size()) RenderCpuReleaseZeros(FCpuOut.data() + From, FCpuOut.size() - From);
}

void TRenderOpenGL::ResizeGL(const TRect& ARect) {
  if (!OnOwnerThread()) return;
  EnsureOutputSize(std::max(1, ARect.Right), std::max(1, ARect.Bottom));
  if (!FTarget.Empty()) FTarget.RequestResize(ARect.Width(), ARect.Height());
  FViewport = TRect(ARect.Left, ARect.Top, ARect.Left + ARect.Width(), ARect.Top + ARect.Height());
  if (!FUsesGL) return;
  glClearColor((FBackColor & 0xFF) / 255.f, ((FBackColor >> 8) & 0xFF) / 255.f, ((FBackColor >> 16) & 0xFF) / 255.f,
               0.5f);
  glViewport(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(-1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0);
}

namespace {

// One level of the CPU texture, W x H; the texels held: Held (all of them for a level held whole),
// Bytes its first; none when Bytes is null.
struct TRenderCpuLevel {
  const uint8_t* Bytes;
  int32_t W, H;
  TRect Held;
};

// The two texels and the weight of the second of a bilinear sample at coordinate c (0..1) along a
// side of N texels: texel centres at half steps, edges clamped.
struct TRenderCpuTap {
  int32_t A, B;  // texel indexes
  float Weight;
};

inline TRenderCpuTap RenderCpuTapAt(double c, int32_t N) {
  const double x = c * N - 0.5;
  const double f0 = std::floor(x);
  return {std::clamp(static_cast<int32_t>(f0), 0, N - 1), std::clamp(static_cast<int32_t>(f0) + 1, 0, N - 1),
          static_cast<float>(x - f0)};
}

// The taps of every output column (Cols) or row (Rows) of the viewport on level L: the map from
// output to texture is affine and separable, so a column's taps serve every row and a row's every
// column.
struct TRenderCpuTaps {
  std::vector<TRenderCpuTap> Cols, Rows;
  void Make(const TRenderCpuLevel& L, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1, const TRect& Viewport, double uL,
            double uR, double vB, double vT) {
    const int32_t VW = Viewport.Width(), VH = Viewport.Height();
    Cols.resize(static_cast<size_t>(std::max(0, X1 - X0)));
    Rows.resize(static_cast<size_t>(std::max(0, Y1 - Y0)));
    // Taps as offsets into the held texels (beyond them, the nearest held ones).
    const auto Into = [](TRenderCpuTap T, int32_t From, int32_t To) {
      T.A = std::clamp(T.A, From, To - 1) - From;
      T.B = std::clamp(T.B, From, To - 1) - From;
      return T;
    };
    for (int32_t px = X0; px < X1; ++px) {
      const double s = (px + 0.5 - Viewport.Left) / VW;
      Cols[static_cast<size_t>(px - X0)] = Into(RenderCpuTapAt(uL + s * (uR - uL), L.W), L.Held.Left, L.Held.Right);
    }
    for (int32_t py = Y0; py < Y1; ++py) {
      const double t = (py + 0.5 - Viewport.Top) / VH;
      Rows[static_cast<size_t>(py - Y0)] = Into(RenderCpuTapAt(vB + t * (vT - vB), L.H), L.Held.Top, L.Held.Bottom);
    }
  }
};

// Bilinear sample of level L at the taps X (columns) and Y (rows).
inline void RenderCpuBilinear(const TRenderCpuLevel& L, const TRenderCpuTap& X, const TRenderCpuTap& Y, float Out[4]) {
  const size_t Stride = static_cast<size_t>(L.Held.Width()) * 4;
  const uint8_t* Row0 = L.Bytes + static_cast<size_t>(Y.A) * Stride;
  const uint8_t* Row1 = L.Bytes + static_cast<size_t>(Y.B) * Stride;
  const uint8_t* p00 = Row0 + static_cast<size_t>(X.A) * 4;
  const uint8_t* p10 = Row0 + static_cast<size_t>(X.B) * 4;
  const uint8_t* p01 = Row1 + static_cast<size_t>(X.A) * 4;
  const uint8_t* p11 = Row1 + static_cast<size_t>(X.B) * 4;
  const float ax = X.Weight, ay = Y.Weight;
  for (int c = 0; c < 4; ++c) {
    const float Top = p00[c] + (p10[c] - p00[c]) * ax;
    const float Bot = p01[c] + (p11[c] - p01[c]) * ax;
    Out[c] = Top + (Bot - Top) * ay;
  }
}

}  // namespace

void TRenderOpenGL::CpuDraw(double uL, double uR, double vB, double vT) {
  const int32_t VW = FViewport.Width(), VH = FViewport.Height();
  const int32_t X0 = std::clamp(FViewport.Left, 0, FOutW), X1 = std::clamp(FViewport.Right, X0, FOutW);
  const int32_t Y0 = std::clamp(FViewport.Top, 0, FOutH), Y1 = std::clamp(FViewport.Bottom, Y0, FOutH);
  // White where nothing is drawn: the whole block, or only what lies outside the viewport's pixels
  // (each of those is written below). The rows below the viewport (the block's padding, which only
  // a read-back of the whole block sees) are white without being written.
  const bool Draws = FSrcFrameTex != 0 && VW > 0 && VH > 0 && (!fTexBuf.empty() || FLevel0Apart);
  if (!Draws) return CpuWhiteFrom(0);
  CpuWhiteFrom(Y1);
  const size_t RowBytes = static_cast<size_t>(FOutW) * 4;
  for (int32_t py = 0; py < Y1; ++py) {
    uint8_t* Row = FCpuOut.data() + static_cast<size_t>(py) * RowBytes;
    if (py < Y0) {
      std::memset(Row, 0xFF, RowBytes);
    } else {
      std::memset(Row, 0xFF, static_cast<size_t>(X0) * 4);
      std::memset(Row + static_cast<size_t>(X1) * 4, 0xFF, static_cast<size_t>(FOutW - X1) * 4);
    }
  }
  std::vector<TRenderCpuLevel> Levels;
  {
    int32_t LW = FTexWidth, LH = FTexHeight;
    size_t Offset = 0;
    const bool Chain = FMode != tmmOffMipmap;
    if (FLevel0Apart) {
      Levels.push_back({FLevel0Buf.empty() ? nullptr : FLevel0Buf.data(), LW, LH, FLevel0});
      LW /= 2;
      LH /= 2;
    }
    for (; !FLevel0Apart || Chain;) {
      if (Offset + static_cast<size_t>(LW) * LH * 4 > fTexBuf.size()) break;
      Levels.push_back({fTexBuf.data() + Offset, LW, LH, TRect(0, 0, LW, LH)});
      Offset += static_cast<size_t>(LW) * LH * 4;
      if (!Chain || LW / 2 < 1 || LH / 2 < 1) break;
      LW /= 2;
      LH /= 2;
    }
  }
  if (Levels.empty()) return CpuWhiteFrom(0);
  // Level of detail of the whole quad (the map is affine, so one value serves every pixel).
  const double Rho = std::max(std::fabs(uR - uL) * FTexWidth / VW, std::fabs(vT - vB) * FTexHeight / VH);
  const double Lambda = Rho > 0 ? std::log2(Rho) : 0;
  const int32_t MaxLevel = static_cast<int32_t>(Levels.size()) - 1;
  int32_t L1 = 0, L2 = 0;
  float Mix = 0;
  if (Lambda > 0 && FTexMinFilter == GL_LINEAR_MIPMAP_NEAREST_FILTER) {
    L1 = L2 = Lambda <= 0.5 ? 0 : std::min(MaxLevel, static_cast<int32_t>(std::ceil(Lambda + 0.5)) - 1);
  } else if (Lambda > 0 && FTexMinFilter == GL_LINEAR_MIPMAP_LINEAR_FILTER) {
    L1 = std::min(MaxLevel, static_cast<int32_t>(std::floor(Lambda)));
    L2 = std::min(MaxLevel, L1 + 1);
    Mix = L1 == L2 ? 0.f : static_cast<float>(Lambda - std::floor(Lambda));
  }
  // A level none of whose texels are held (a draw beyond the reach told at the upload): the next one.
  while (L1 < MaxLevel && !Levels[size_t(L1)].Bytes) ++L1;
  L2 = std::max(L1, L2);
  if (!Levels[size_t(L1)].Bytes) return CpuWhiteFrom(0);
  if (L2 == L1) Mix = 0;
  TRenderCpuTaps T1, T2;
  T1.Make(Levels[L1], X0, X1, Y0, Y1, FViewport, uL, uR, vB, vT);
  if (Mix > 0) T2.Make(Levels[L2], X0, X1, Y0, Y1, FViewport, uL, uR, vB, vT);
  for (int32_t py = Y0; py < Y1; ++py) {
    uint8_t* Row = FCpuOut.data() + static_cast<size_t>(py) * FOutW * 4;
    const TRenderCpuTap& Y = T1.Rows[static_cast<size_t>(py - Y0)];
    for (int32_t px = X0; px < X1; ++px) {
      float A[4], B[4];
      RenderCpuBilinear(Levels[L1], T1.Cols[static_cast<size_t>(px - X0)], Y, A);
      if (Mix > 0) {
        RenderCpuBilinear(Levels[L2], T2.Cols[static_cast<size_t>(px - X0)], T2.Rows[static_cast<size_t>(py - Y0)], B);
        for (int c = 0; c < 4; ++c) A[c] += (B[c] - A[c]) * Mix;
      }
      for (int c = 0; c < 4; ++c) Row[px * 4 + c] = static_cast<uint8_t>(std::clamp(A[c] + 0.5f, 0.f, 255.f));
    }
  }
}

void TRenderOpenGL::DrawFrame(const TFloatRect& PanZoomRect) {
  if (!OnOwnerThread() || FTexWidth <= 0 || FTexHeight <= 0) return;
  const double uL = double(PanZoomRect.Left) * FSrcFrameWidth / FTexWidth;
  const double uR = double(PanZoomRect.Right) * FSrcFrameWidth / FTexWidth;
  const double vB = (FTexHeight - double(PanZoomRect.Bottom) * FSrcFrameHeight) / FTexHeight;
  const double vT = (FTexHeight - double(PanZoomRect.Top) * FSrcFrameHeight) / FTexHeight;
  if (!std::isfinite(uL) || !std::isfinite(uR) || !std::isfinite(vB) || !std::isfinite(vT)) return;
  if (!FUsesGL) return CpuDraw(uL, uR, vB, vT);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, FSrcFrameTex);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2d(uL, vB);
  glVertex2f(-1, -1);
  glTexCoord2d(uR, vB);
  glVertex2f(1, -1);
  glTexCoord2d(uR, vT);
  glVertex2f(1, 1);
  glTexCoord2d(uL, vT);
  glVertex2f(-1, 1);
  glEnd();
  glFlush();
}

void TRenderOpenGL::ReadBack() {
  FOutImage.bmpWidth = static_cast<uint32_t>(std::max(0, mWidth));
  FOutImage.bmpHeight = static_cast<uint32_t>(std::max(0, mHeight));
  const int32_t BW = NextPowerOfTwo(mWidth), BH = NextPowerOfTwo(mHeight);
  FOutImage.mWidth = static_cast<uint32_t>(BW);
  FOutImage.mHeight = static_cast<uint32_t>(BH);
  FOutImage.mColorNum = 4;
  FOutImage.mBytes.assign(static_cast<size_t>(BW) * BH * 4, 0);
  const int32_t RW = std::min(BW, FOutW), RH = std::min(BH, FOutH);
  if (RW <= 0 || RH <= 0) return;
  if (FUsesGL) {
    if (FGL->MsFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, FGL->MsFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FGL->Fbo);
      glBlitFramebuffer(0, 0, FOutW, FOutH, 0, 0, FOutW, FOutH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, FGL->Fbo);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, BW);
    glReadPixels(0, 0, RW, RH, GL_BGRA, GL_UNSIGNED_BYTE, FOutImage.mBytes.data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (FGL->MsFbo) glBindFramebuffer(GL_FRAMEBUFFER, FGL->MsFbo);
  } else {
    for (int32_t y = 0; y < RH; ++y) {
      uint8_t* To = FOutImage.mBytes.data() + static_cast<size_t>(y) * BW * 4;
      if (y < FCpuWhiteFrom)
        std::memcpy(To, FCpuOut.data() + static_cast<size_t>(y) * FOutW * 4, static_cast<size_t>(RW) * 4);
      else
        std::memset(To, 0xFF, static_cast<size_t>(RW) * 4);
    }
  }
}

void TRenderOpenGL::DrawCurrentBitmap(TBitmap32& ABitmap) {
  if (!FUsesGL && FTarget.Empty() && OnOwnerThread()) {
    // CPU mode with no window to show it: the drawn block's rows straight into the bitmap, turned
    // upright, the picture CurrentBitmap32 gives (the block's pixels, zeros where it has none).
    const int32_t W = std::max(0, mWidth), H = std::max(0, mHeight);
    ABitmap.SetSize(W, H, false);
    const int32_t CW = std::min(W, FOutW);
    for (int32_t r = 0; r < H; ++r) {
      TColor32* Line = ABitmap.ScanLine(r);
      const int32_t From = H - 1 - r;
      const int32_t Copied = From < FOutH ? CW : 0;
      if (Copied > 0 && From >= FCpuWhiteFrom)
        std::fill(Line, Line + Copied, TColor32(0xFFFFFFFFu));
      else if (Copied > 0)
        std::memcpy(Line, FCpuOut.data() + static_cast<size_t>(From) * FOutW * 4, static_cast<size_t>(Copied) * 4);
      std::fill(Line + Copied, Line + W, TColor32(0));
    }
    return;
  }
  TBitmap32* Out = CurrentBitmap32();
  if (!Out) return;
  ABitmap.SetSize(Out->Width(), Out->Height());
  if (!Out->Empty()) std::memcpy(ABitmap.Bits(), Out->Bits(), static_cast<size_t>(Out->Width()) * Out->Height() * 4);
}

TBitmap32* TRenderOpenGL::CurrentBitmap32() {
  if (!OnOwnerThread()) return nullptr;
  ReadBack();
  TBitmap32& Result = FOutImage.Bitmap32();
  if (!FTarget.Empty() && !Result.Empty())
    FTarget.ShowFrame(QImage(reinterpret_cast<const uchar*>(Result.Bits()), Result.Width(), Result.Height(),
                             Result.Width() * 4, QImage::Format_ARGB32)
                          .copy(),
                      0, 0);
  return &Result;
}

QString TRenderOpenGL::GPUInfo() {
  const bool GL = FUsesGL && OnOwnerThread();
  auto Str = [GL](GLenum Name) {
    const GLubyte* S = GL ? glGetString(Name) : nullptr;
    return S ? QString::fromLatin1(reinterpret_cast<const char*>(S)) : QString();
  };
  auto Int = [GL](GLenum Name) {
    GLint V = 0;
    if (GL) glGetIntegerv(Name, &V);
    return QString::number(V);
  };
  int32_t SW = 0, SH = 0;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* S = QGuiApplication::primaryScreen()) {
      SW = S->size().width();
      SH = S->size().height();
    }
  const QString NL = QStringLiteral("\r\n");
  QString R;
  R += "OpenGL version = " + Str(GL_VERSION) + NL;
  R += "Vendor = " + Str(GL_VENDOR) + NL;
  R += "Renderer = " + (GL ? Str(GL_RENDERER) : QStringLiteral("CPU")) + NL;
  R += "Max Texture Size = " + (GL ? Int(GL_MAX_TEXTURE_SIZE) : QString::number(MaxTextureSize())) + NL;
  R += "Max Elements Indices = " + Int(GL_MAX_ELEMENTS_INDICES) + NL;
  R += "Max Elements Vertices = " + Int(GL_MAX_ELEMENTS_VERTICES) + NL;
  R += "Max Clip Planes = " + Int(GL_MAX_CLIP_PLANES) + NL;
  R += "Screen Size = " + QString::number(SW) + " x " + QString::number(SH) + NL;
  R += "Extentions =" + Str(GL_EXTENSIONS) + NL;
  GLint Dims[2] = {0, 0};
  if (GL) glGetIntegerv(GL_MAX_VIEWPORT_DIMS, Dims);
  R += "Max Viewport Dims = " + QString::number(Dims[1]) + " x " + QString::number(Dims[0]) + NL;
  return R;
}
