technique T
{
    pass
    {
        VertexShader = asm { vs_2_0 mov oPos, v0 };
    }
}
// expect: error X3089 at 5,24
