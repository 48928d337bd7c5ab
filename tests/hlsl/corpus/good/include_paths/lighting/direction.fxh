static const float3 LightDirection = float3(0, 0, 1);
