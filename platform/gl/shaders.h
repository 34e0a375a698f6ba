// The renderer's GLSL ES 3.00 sources.
#pragma once

namespace salvo::shaders {

// The sky: a vertical gradient over the whole viewport, drawn from one oversized triangle.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vHeight = corner.y * 0.5 + 0.5;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Across the viewport vHeight runs from 0 at the bottom edge to 1 at the top; the oversized
// triangle's upper corner reaches 2, but that part is clipped. The clamp absorbs small
// interpolation overshoot. At vHeight 0.25, smoothstep gives t = 0.0625 * 2.5 = 0.156, so the
// colour is still about 84% uBottom. The alpha of both uniforms is ignored and 1.0 is written,
// which keeps the sky opaque whatever the scene's colours hold.
inline constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uTop;
uniform vec4 uBottom;
in float vHeight;
out vec4 outColor;
void main() {
    // Eased so the pale horizon band is a little wider than the deep top.
    float t = smoothstep(0.0, 1.0, clamp(vHeight, 0.0, 1.0));
    outColor = vec4(mix(uBottom.rgb, uTop.rgb, t), 1.0);
}
)";

// Meshes and sprites, one instance per renderer: model matrix, colour and (shininess, shape).
// After kVersion and its variant's defines (mesh_programs.h): the world position goes to the
// fragments only for the highlight, the texture coordinates and the shape only for the disc.
inline constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
#ifdef SPECULAR
out vec3 vWorld;
#endif
#if defined(SPECULAR) || defined(DISC)
flat out vec2 vParams;
#endif
#ifdef DISC
out vec2 vUv;
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The inverse transpose of rotation x scale is rotation / scale: divide by the squared axis
    // lengths before rotating back.
    mat3 basis = mat3(model);
    vec3 axes = vec3(dot(basis[0], basis[0]), dot(basis[1], basis[1]), dot(basis[2], basis[2]));
    vNormal = basis * (aNormal / max(axes, vec3(1e-12)));
    vColor = iColor;
#ifdef SPECULAR
    vWorld = world.xyz;
#endif
#if defined(SPECULAR) || defined(DISC)
    vParams = iParams.xy;
#endif
#ifdef DISC
    vUv = aUv;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The mesh shaders' first line; the variants' defines follow it (mesh_programs.h).
inline constexpr const char* kVersion = "#version 300 es\n";

// The mesh fragment shader, after kVersion and its variant's defines: DISC cuts a round sprite's
// disc from its quad, SPECULAR adds the highlight of a shininess.
inline constexpr const char* kMeshFragment = R"(precision highp float;
uniform int uUnlit;
uniform vec3 uLightDirection;  // the way the light travels, unit length
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
in vec3 vNormal;
in vec4 vColor;
#ifdef SPECULAR
in vec3 vWorld;
#endif
#if defined(SPECULAR) || defined(DISC)
flat in vec2 vParams;
#endif
#ifdef DISC
in vec2 vUv;
#endif
out vec4 outColor;
void main() {
    vec4 color = vColor;
#ifdef DISC
    if (vParams.y > 0.5) {
        // A disc inscribed in the quad, with a one-pixel soft edge.
        float d = length(vUv - 0.5) * 2.0;
        float edge = max(fwidth(d), 1e-4);
        float coverage = 1.0 - smoothstep(1.0 - edge, 1.0, d);
        if (coverage <= 0.0) discard;
        color.a *= coverage;
    }
#endif
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 toLight = -uLightDirection;
        // Wrapped diffuse keeps the shadow side soft; the ambient is a touch brighter from above.
        // The light tops up what the ambient leaves, so a face turned to a full light shows the
        // material's own colour, a little brighter, instead of washing out to white.
        float diffuse = max((dot(n, toLight) + 0.25) / 1.25, 0.0);
        vec3 fill = clamp(uAmbient, 0.0, 1.0);
        vec3 ambient = fill * (0.85 + 0.3 * (0.5 + 0.5 * n.y));
        vec3 lit = color.rgb * (ambient + (vec3(1.2) - fill) * uLightColor * diffuse);
#ifdef SPECULAR
        float shininess = vParams.x;
        if (shininess > 0.0) {
            vec3 toEye = normalize(uCameraPosition - vWorld);
            vec3 halfway = normalize(toLight + toEye);
            float power = mix(8.0, 64.0, shininess);
            float highlight = pow(max(dot(n, halfway), 0.0), power) * shininess * 0.6;
            lit += uLightColor * highlight * step(0.0, dot(n, toLight));
        }
#endif
        color.rgb = lit;
    }
    outColor = color;
}
)";

// Flat quads of the UI, the glyphs of world and screen labels and the overlay, in one vertex
// format: position, local (pixels within the rect, or atlas coordinates), rect size, colour,
// mode (0 rect, 1 rounded rect, 2 circle, 3 glyph) and corner radius.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aMode;
uniform mat4 uMatrix;
out vec2 vLocal;
flat out vec2 vSize;
out vec4 vColor;
flat out vec2 vMode;
void main() {
    vLocal = aLocal;
    vSize = aSize;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// RoundedBox returns a signed distance, negative inside: for a 100x40 rect with radius 10, the
// corner point gives q = (10, 10) and 14.1 - 10 = 4.1, so it is cut away. The radius is clamped to
// half the shorter side, so 50 on that rect becomes 20 and draws a pill. Coverage is 0.5 on the
// outline and reaches 0 or 1 half a screen pixel to either side. vLocal holds atlas coordinates
// only in mode 3, where the red channel is the coverage. Colour is not premultiplied, so blending
// has to apply the alpha. The name half_ avoids GLSL's reserved word half.
inline constexpr const char* kQuadFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uAtlas;
in vec2 vLocal;
flat in vec2 vSize;
in vec4 vColor;
flat in vec2 vMode;
out vec4 outColor;
float RoundedBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}
void main() {
    int mode = int(vMode.x + 0.5);
    float coverage = 1.0;
    if (mode == 3) {
        coverage = texture(uAtlas, vLocal).r;
    } else if (mode != 0) {
        vec2 half_ = 0.5 * vSize;
        vec2 p = vLocal - half_;
        float d;
        if (mode == 1) {
            d = RoundedBox(p, half_, clamp(vMode.y, 0.0, min(half_.x, half_.y)));
        } else {
            d = length(p) - min(half_.x, half_.y);
        }
        // Distances are in rect pixels; fwidth turns them into screen pixels for a soft edge.
        float w = max(fwidth(d), 1e-4);
        coverage = clamp(0.5 - d / w, 0.0, 1.0);
    }
    float alpha = vColor.a * coverage;
    if (alpha <= 0.002) discard;
    outColor = vec4(vColor.rgb, alpha);
}
)";

}  // namespace salvo::shaders
