#pragma once
// Hands each lower layer the services that the layers above it provide. Runs once at start-up,
// before the first scene; calling it again changes nothing.
namespace Tessaron::App {

void WireServices();

}  // namespace Tessaron::App
