#pragma once
// An orthographic camera. It looks along its object's +z (x right, y up on screen), so
// smaller z is nearer the viewer; it shows `OrthographicSize()` world units from the centre
// to the top edge. Enabled cameras draw every frame in ascending Depth() (ties in creation
// order), cameras with a target texture before those drawing to the screen; a disabled
// camera draws only when Render() is called.
#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Engine {

enum class CameraClear : uint8_t { SolidColor, DepthOnly, Nothing };

class Camera final : public Behaviour {
public:
    ~Camera() override;

    // The camera that shows the game: of the active scene's enabled cameras that draw to the
    // screen, the one made first. Null when there is none.
    static Camera* Main();

    float OrthographicSize() const { return orthoSize_; }
    void SetOrthographicSize(float halfHeight) { orthoSize_ = halfHeight; }

    // Width over height: the pixel rectangle's unless set.
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0.0f; }

    float NearClip() const { return near_; }
    void SetNearClip(float v) { near_ = v; }
    float FarClip() const { return far_; }
    void SetFarClip(float v) { far_ = v; }

    // Normalised viewport (0..1 of the target, origin bottom left), default (0, 0, 1, 1).
    Rect ViewportRect() const { return rect_; }
    void SetViewportRect(Rect r) { rect_ = r; }
    // The viewport in target pixels, clipped to the target.
    Rect PixelRect() const;
    void SetPixelRect(Rect pixels);
    int PixelWidth() const { return static_cast<int>(PixelRect().width); }
    int PixelHeight() const { return static_cast<int>(PixelRect().height); }

    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }

    CameraClear ClearFlags() const { return clear_; }
    void SetClearFlags(CameraClear c) { clear_ = c; }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }

    RenderTexture* TargetTexture() const { return target_.Get(); }
    void SetTargetTexture(RenderTexture* t) { target_ = t; }
    // Pixel size of what the camera draws into: its texture, else the screen.
    int TargetWidth() const;
    int TargetHeight() const;

    // World to camera space (no scale), and camera space to clip space.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // Screen points are pixels of the target from its bottom-left corner; viewport points
    // are 0..1 inside the camera's rectangle; z is the distance ahead of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;

    // Draws now into the target (the screen when there is none). Nothing in batch mode.
    void Render();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float orthoSize_ = 5.0f;
    float aspect_ = 0.0f;
    float near_ = 0.3f, far_ = 1000.0f;
    Rect rect_{0, 0, 1, 1};
    uint32_t cullingMask_ = 0xFFFFFFFFu;
    CameraClear clear_ = CameraClear::SolidColor;
    Color background_{0.0f, 0.0f, 0.0f, 1.0f};
    float depth_ = 0.0f;
    Handle<RenderTexture> target_;
    bool registered_ = false;
};

}  // namespace Tessaron::Engine
