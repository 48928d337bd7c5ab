float3 LightColour = {0.5, 0.25, 0.125};
