vs_2_0
dcl_position v0
dcl_color v1
mov r0, v0
rep i0
  add r0, r0, c0
endrep
if b1
  crs r1.xyz, v0, v1
endif
dst r2, v0, v1
mov oPos, r0
mul oD0, v1, c10
add oD1, r1, -r2
mov oFog, r0.x
