#pragma once
// The OpenGL side of the renderer. Engine-internal: game code never includes this.
#include <cstdint>
#include <span>

#include "Engine/Core/Rect.h"
#include "Engine/Render/DrawList.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Engine::GLDevice {

// Called by Display around the context's life.
bool OnContextCreated();
void OnContextDestroyed();
bool Available();

// Frees an asset's GL objects (nothing when they belong to a context that is gone).
void ReleaseMesh(Mesh::GpuState& gpu);
void ReleaseTexture(Texture::GpuState& gpu);

// The frame on screen is drawn into a floating-point target; EndScreen writes it to the
// window clamped to 0..1. `clear` empties the target to black first.
void BeginScreen(bool clear);
void EndScreen();

// Draws sorted items into the view's target (the screen target between Begin/EndScreen).
// Returns the number of sub-mesh draws issued.
int Render(const RenderView& view, std::span<const DrawItem> items);

// The interface pass: quads in pixels from the top left of the w x h screen, drawn in order
// over the frame on the window, blended. A batch with clip >= 0 is scissored to clipRect
// (pixels, top-left origin); a null texture is plain white.
struct GuiVertex {
    float x, y, u, v, r, g, b, a;
};
struct GuiBatch {
    const Texture* texture = nullptr;
    int clip = -1;
    Rect clipRect;
    int firstQuad = 0, quadCount = 0;
};
void DrawGui(std::span<const GuiVertex> vertices, std::span<const GuiBatch> batches, int w, int h);

void Finish();
Image ReadScreen();
Image ReadTexture(const RenderTexture& rt);
// The GL texture name of a texture, uploaded first if needed (0 without a context).
uint32_t NativeTexture(const Texture& t);

}  // namespace Tessaron::Engine::GLDevice
