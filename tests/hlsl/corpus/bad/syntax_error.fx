// A missing semicolon: one X3000 at the next token, recovery continues after it.
float4 color = float4(1, 0, 0, 1)
float scale = 2;
float4 PS() : COLOR { return color * scale }
// expect: error X3000 at 3,1
// expect: error X3000 at 4,44
