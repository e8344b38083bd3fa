// Move-only owners of OpenGL objects: each deletes its name when destroyed,
// so a GL object cannot be freed twice or leak through a copy.
#pragma once

#include <utility>

#include "engine/platform/Gl.h"

namespace gh::gl {

// The deleter is a template argument, so a handle stores nothing but the name, and each kind of
// object gets its own type: a Buffer does not convert to a Texture. Name 0 means the handle owns
// nothing.
template <void (*Delete)(GLuint)>
class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint id) : m_id(id) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : m_id(std::exchange(o.m_id, 0)) {}
    // Deletes the object held so far before taking over the other's name. Without the self check,
    // reset() would delete the object and leave the handle at 0.
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_id = std::exchange(o.m_id, 0);
        }
        return *this;
    }
    GLuint get() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    // Gives up ownership without deleting (the context is already gone).
    GLuint release() { return std::exchange(m_id, 0); }
    // Calls into GL unless empty, so the context must still be current; once it is gone, call
    // release() first, and the destructor then does nothing.
    void reset()
    {
        if (m_id) Delete(m_id);
        m_id = 0;
    }

private:
    GLuint m_id = 0;
};

// These wrappers give the array-style glDelete calls the one-name signature that Handle takes.
inline void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
inline void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void DeleteProgram(GLuint id) { glDeleteProgram(id); }
inline void DeleteShader(GLuint id) { glDeleteShader(id); }

using Buffer = Handle<DeleteBuffer>;
using VertexArray = Handle<DeleteVertexArray>;
using Texture = Handle<DeleteTexture>;
using Framebuffer = Handle<DeleteFramebuffer>;
using Renderbuffer = Handle<DeleteRenderbuffer>;
using Program = Handle<DeleteProgram>;
using Shader = Handle<DeleteShader>;

// The name starts at 0, so if GL writes none, the result is an empty handle.
inline Buffer MakeBuffer() { GLuint id = 0; glGenBuffers(1, &id); return Buffer(id); }
inline VertexArray MakeVertexArray() { GLuint id = 0; glGenVertexArrays(1, &id); return VertexArray(id); }
inline Texture MakeTexture() { GLuint id = 0; glGenTextures(1, &id); return Texture(id); }
inline Framebuffer MakeFramebuffer() { GLuint id = 0; glGenFramebuffers(1, &id); return Framebuffer(id); }
inline Renderbuffer MakeRenderbuffer() { GLuint id = 0; glGenRenderbuffers(1, &id); return Renderbuffer(id); }

} // namespace gh::gl
