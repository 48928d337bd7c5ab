// Type naming and sizes.
#include "types.h"

#include <algorithm>

namespace lumaveil::hlsl {

namespace {

const char* BaseName(Base b) {
  switch (b) {
    case Base::Void: return "void";
    case Base::Bool: return "bool";
    case Base::Int: return "int";
    case Base::Uint: return "uint";
    case Base::Half: return "half";
    case Base::Float: return "float";
    case Base::Double: return "double";
    case Base::String: return "string";
    case Base::Texture: return "texture";
    case Base::Texture1D: return "texture1D";
    case Base::Texture2D: return "texture2D";
    case Base::Texture3D: return "texture3D";
    case Base::TextureCube: return "textureCUBE";
    case Base::Sampler: return "sampler";
    case Base::Sampler1D: return "sampler1D";
    case Base::Sampler2D: return "sampler2D";
    case Base::Sampler3D: return "sampler3D";
    case Base::SamplerCube: return "samplerCUBE";
    case Base::VertexShader: return "vertexshader";
    case Base::PixelShader: return "pixelshader";
    case Base::Struct: return "struct";
  }
  return "?";
}

}  // namespace

std::string TypeName(const Type& t) {
  std::string s;
  if (t.shape == Shape::Struct) s = t.st ? t.st->name : "struct";
  else if (t.shape == Shape::Object) s = BaseName(t.base);
  else if (t.shape == Shape::Matrix) s = std::string(BaseName(t.base)) + std::to_string(t.rows) + "x" + std::to_string(t.cols);
  else if (t.shape == Shape::Vector) s = std::string(BaseName(t.base)) + std::to_string(t.cols);
  else s = BaseName(t.base);
  if (t.array) {
    s += '[';
    s += std::to_string(t.array);
    s += ']';
  }
  return s;
}

uint32_t ScalarCount(const Type& t) {
  uint32_t one = 0;
  switch (t.shape) {
    case Shape::Scalar: one = t.base == Base::Void ? 0 : 1; break;
    case Shape::Vector: case Shape::Matrix: one = uint32_t(t.rows) * t.cols; break;
    case Shape::Object: one = 0; break;
    case Shape::Struct:
      if (t.st)
        for (const auto& m : t.st->members) one += ScalarCount(m.type);
      break;
  }
  return t.array ? one * t.array : one;
}

uint64_t ScalarCount64(const Type& t) {
  uint64_t one = 0;
  switch (t.shape) {
    case Shape::Scalar: one = t.base == Base::Void ? 0 : 1; break;
    case Shape::Vector: case Shape::Matrix: one = uint64_t(t.rows) * t.cols; break;
    case Shape::Object: one = 0; break;
    case Shape::Struct:
      if (t.st)
        for (const auto& m : t.st->members) one += std::min<uint64_t>(ScalarCount64(m.type), kMaxTypeScalars + 1);
      break;
  }
  return t.array ? one * t.array : one;
}

bool IsFloatBase(Base b) { return b == Base::Half || b == Base::Float || b == Base::Double; }
bool IsIntegerBase(Base b) { return b == Base::Int || b == Base::Uint; }

int BaseRank(Base b) {
  switch (b) {
    case Base::Bool: return 0;
    case Base::Int: return 1;
    case Base::Uint: return 2;
    case Base::Half: return 3;
    case Base::Float: return 4;
    case Base::Double: return 5;
    default: return -1;
  }
}

}  // namespace lumaveil::hlsl
