#pragma once
// Where the arena view's pieces stand among the behaviours of a step. After every frame the
// camera moves with the ordinary components (order 0); the starfield then follows the camera's
// new place, the wrapped images are drawn for that place, a camera soak run samples the view
// and last the view-loss watch looks at what was framed. In the physics step the shot view
// frames before any shot asks for it.
namespace Tessaron::Core::ViewOrder {

inline constexpr int ShotView = -500;
inline constexpr int ArenaCamera = 0;
inline constexpr int Starfield = 1000;
inline constexpr int WrappedImages = 1100;
inline constexpr int CameraSoakSample = 1150;
inline constexpr int ViewLossWatch = 1200;

}  // namespace Tessaron::Core::ViewOrder
