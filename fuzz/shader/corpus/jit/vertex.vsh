vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord o1
m4x4 r0, v0, c0
mova a0, v1
add r1, c[a0.x + 4], c[a0.y + 8]
nrm r2, v1
lit r3, r2
sincos r4.xy, v0.x
exp r5.x, v0.y
log r5.y, v0.z
call l0
mov o0, r0
mad o1, r1, r2, r3
ret
label l0
add r0, r0, r4
callnz l1, b0
ret
label l1
mul r0, r0, r5.xxyy
