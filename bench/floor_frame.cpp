// The floor of a frame: what drawing level 2's triangles costs with nothing else, in the same way
// (SDL's OpenGL ES 3.0 context, instanced draws of the game's own meshes) but with one plain
// shader (a colour and the diffuse light) and no game: a road and the grass, rows of boxes beside
// it, a block of rounds (cylinders and domes) and spheres along its sides, as many triangles in
// all as level 2's frame has on average, in a 9:16 view like the game's camera behind the army.
// Natively it draws into a window and prints the time a frame (finished on the GPU), beside
// level_bench's BM_LevelFrame; built for the web (scripts/web) it is the floor page that
// bench/web_bench.mjs times beside the game, drawing one frame an animation frame.
// Usage: floor_frame [SAMPLES] [TRIANGLES] [FRAMES]   (0, 22000 and 300 by default)
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/gl/meshes.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

using namespace salvo;

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vNormal = mat3(model) * aNormal;
    vColor = iColor;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec4 vColor;
out vec4 outColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), normalize(vec3(-0.35, 1.0, -0.45))), 0.0);
    outColor = vec4(vColor.rgb * (0.55 + 0.55 * diffuse), 1.0);
}
)";

struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};

struct Batch {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    std::vector<Instance> list;
};

GLuint Compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "floor_frame: a shader does not compile: %s\n", log);
        std::exit(1);
    }
    return shader;
}

glm::mat4 Placed(glm::vec3 at, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), at), size);
}

struct Floor {
    SDL_Window* window = nullptr;
    glm::ivec2 size{540, 960};
    GLuint program = 0;
    GLint viewProjection = -1;
    std::vector<Batch> batches;
    long long triangles = 0;

    // The meshes and where they stand: `wanted` triangles, give or take one mesh.
    void Build(long long wanted) {
        const MeshKind kinds[] = {MeshKind::Plane, MeshKind::Box, MeshKind::Cylinder, MeshKind::Dome,
                                  MeshKind::Sphere};
        for (MeshKind kind : kinds) {
            MeshData data = BuildMesh(
                kind, kind == MeshKind::Plane || kind == MeshKind::Box ? MeshDetail::Full : MeshDetail::Low);
            Batch b;
            b.indexCount = static_cast<GLsizei>(data.indices.size());
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(1, &b.vbo);
            glGenBuffers(1, &b.ibo);
            glGenBuffers(1, &b.instances);
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                         GL_STATIC_DRAW);
            auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            batches.push_back(b);
        }
        Batch& plane = batches[0];
        Batch& box = batches[1];
        Batch& cylinder = batches[2];
        Batch& dome = batches[3];
        Batch& sphere = batches[4];
        const glm::vec4 grass{0.45f, 0.7f, 0.35f, 1}, road{0.92f, 0.9f, 0.86f, 1},
            brass{0.85f, 0.65f, 0.25f, 1}, copper{0.8f, 0.4f, 0.2f, 1}, leaves{0.25f, 0.55f, 0.25f, 1},
            wood{0.6f, 0.45f, 0.3f, 1};
        plane.list.push_back({Placed({0, -0.15f, 100}, {800, 1, 800}), grass});
        auto count = [&] {
            long long t = 0;
            for (const Batch& b : batches)
                t += static_cast<long long>(b.indexCount / 3) * static_cast<long long>(b.list.size());
            return t;
        };
        // Level 2's frame holds about half its triangles in boxes (the road's pieces, fences,
        // gates), a quarter in the rounds of the army and the rest in round props.
        for (int i = 0, rounds = 0; count() < wanted; ++i) {
            const float z = 2.0f + static_cast<float>(i % 80) * 2.0f;
            const float side = (i / 80) % 2 ? 1.0f : -1.0f;
            if (i < 80) box.list.push_back({Placed({0, -0.05f, z}, {7, 0.1f, 2.1f}), road});
            box.list.push_back(
                {Placed({side * (4.5f + static_cast<float>(i / 160) * 0.7f), 0.5f, z}, {0.16f, 1.1f, 0.16f}),
                 wood});
            box.list.push_back(
                {Placed({side * (4.5f + static_cast<float>(i / 160) * 0.7f), 0.8f, z}, {0.08f, 0.14f, 2.0f}),
                 wood});
            if (i % 2 == 0) {
                const float x = static_cast<float>(rounds % 10) * 0.34f - 1.5f;
                const float rz = 1.0f + static_cast<float>(rounds / 10) * 0.7f;
                cylinder.list.push_back({Placed({x, 0.3f, rz}, {0.3f, 0.6f, 0.3f}), brass});
                dome.list.push_back({Placed({x, 0.6f, rz}, {0.3f, 0.5f, 0.3f}), copper});
                ++rounds;
            }
            if (i % 5 == 0)
                sphere.list.push_back({Placed({side * 7.0f, 2.3f, z * 1.5f}, {2.0f, 1.9f, 2.0f}), leaves});
        }
        triangles = count();
        for (Batch& b : batches) {
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.instances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.list.size() * sizeof(Instance)),
                         b.list.data(), GL_STATIC_DRAW);
            auto stride = static_cast<GLsizei>(sizeof(Instance));
            for (GLuint c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(3 + c);
                glVertexAttribPointer(
                    3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<void*>(offsetof(Instance, model) + c * sizeof(glm::vec4)));
                glVertexAttribDivisor(3 + c, 1);
            }
            glEnableVertexAttribArray(7);
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Instance, color)));
            glVertexAttribDivisor(7, 1);
        }
        glBindVertexArray(0);
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        viewProjection = glGetUniformLocation(program, "uViewProjection");
    }

    // One frame: the 9:16 picture letterboxed in the drawable, as the game draws it.
    void Draw() {
        int w = size.x, h = size.y;
        SDL_GL_GetDrawableSize(window, &w, &h);
        const int unit = std::max(1, std::min(w / 9, h / 16));
        const int vw = unit * 9, vh = unit * 16;
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport((w - vw) / 2, (h - vh) / 2, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor((w - vw) / 2, (h - vh) / 2, vw, vh);
        glClearColor(0.6f, 0.8f, 0.95f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glm::mat4 projection = glm::perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.1f, 1000.0f);
        glm::mat4 view = glm::lookAt(glm::vec3(0, 6, -8), glm::vec3(0, 0, 12), glm::vec3(0, 1, 0));
        // The game's view looks along +z with +x to the right: mirror x for a right-handed look.
        glm::mat4 viewProjectionMatrix = projection * glm::scale(glm::mat4(1.0f), {-1, 1, 1}) * view;
        glFrontFace(GL_CW);
        glUseProgram(program);
        glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjectionMatrix));
        for (const Batch& b : batches) {
            if (b.list.empty()) continue;
            glBindVertexArray(b.vao);
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(b.list.size()));
        }
        glBindVertexArray(0);
    }
};

Floor* floorRun = nullptr;

#ifdef __EMSCRIPTEN__
// The page's canvas at the game's size: the page in CSS pixels at the device's pixel ratio, capped
// at 3 as the game's page caps it (app/web_main.cpp), or at the ratio the address gives (?ratio=2:
// the bench passes the one the game's page ended up with).
// clang-format off
EM_JS(double, PixelRatio, (), {
    var given = Number(new URLSearchParams(location.search).get('ratio'));
    return Math.min(window.devicePixelRatio || 1, given > 0 ? given : 3);
});
EM_JS(int, CanvasWidth, (double ratio), { return Math.round(window.innerWidth * ratio); });
EM_JS(int, CanvasHeight, (double ratio), { return Math.round(window.innerHeight * ratio); });
// clang-format on
// The page tells the bench how many triangles a frame holds, and counts its frames.
EM_JS(void, Ready, (int triangles), {
    window.floorTriangles = triangles;
    window.floorFrames = 0;
});
EM_JS(void, Drawn, (), { window.floorFrames++; });

void PageFrame() {
    floorRun->Draw();
    Drawn();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 0;
    const long long wanted = argc > 2 ? std::atoll(argv[2]) : 22000;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor_frame: cannot start SDL's video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    static Floor run;
    floorRun = &run;
#ifdef __EMSCRIPTEN__
    const double ratio = PixelRatio();
    run.size = {std::max(90, CanvasWidth(ratio)), std::max(160, CanvasHeight(ratio))};
#endif
    run.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, run.size.x,
                                  run.size.y, SDL_WINDOW_OPENGL);
    SDL_GLContext context = run.window ? SDL_GL_CreateContext(run.window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "floor_frame: cannot open an OpenGL ES 3.0 window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    run.Build(wanted);
#ifdef __EMSCRIPTEN__
    (void)frames;
    Ready(static_cast<int>(run.triangles));
    emscripten_set_main_loop(PageFrame, 0, false);
    return 0;
#else
    std::vector<double> ms;
    for (int i = 0; i < frames + 10; ++i) {
        auto start = std::chrono::steady_clock::now();
        run.Draw();
        glFinish();
        SDL_GL_SwapWindow(run.window);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        // The first frames build the driver's shader variants: left out.
        if (i >= 10)
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    double mean = 0.0;
    for (double m : ms) mean += m;
    mean /= static_cast<double>(ms.size());
    std::printf(
        "floor_frame: %lld triangles in a %dx%d window, %d samples: %.2f ms a frame (median of %zu; mean "
        "%.2f)\n",
        run.triangles, run.size.x, run.size.y, samples, ms[ms.size() / 2], ms.size(), mean);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(run.window);
    SDL_Quit();
    return 0;
#endif
}
