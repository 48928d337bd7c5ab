// Rendering: one frame (clear, the cube through the selected pipeline, the overlay,
// present) and the per-frame effect upload.
#pragma once

void RenderFrame();
void RenderUsingFixedFunctionPipeline();
// Uploads this frame's matrices, light, material, ambient colour and texture to the effect.
void UpdateEffect();
void RenderUsingProgrammablePipeline();
void RenderText();
