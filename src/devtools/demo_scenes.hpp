#pragma once
// Developer scenes: "RenderBench" (measuring the renderer) and "UiDemo" (the presentation layer at a glance).
namespace wobble {

// The bench's world: 300 lit, shadowed primitives, 20 stand-in characters, a camera and a light.
void BuildBenchWorld();

}  // namespace wobble
