/*
 * Fills the function pointer groups of SOpenGLEntryPoints by looking names up at run time. Each
 * load method puts a CGroupLoader on the stack, hands it a name and a slot per entry point, and
 * ends with finish, which keeps the group or resets it to null. The groups share no state, so a
 * failure in one leaves the others as they were.
 */
#include "video/opengl/OpenGLEntryPoints.h"

#include "core/Log.h"
#include "device/IOpenGLContextOwner.h"

// The OpenGL library's own resolver, for drivers made without a context owner.
// Declared here rather than through <GL/glx.h>, which would pull in Xlib for
// one function; libGL answers for whichever context (GLX or EGL) is current.
extern "C" void (*glXGetProcAddressARB(const GLubyte* name))();

namespace qen {

namespace {

// Resolves the entry points of one group and remembers the first one missing.
class CGroupLoader {
public:
    // The feature text carries its own verb, because the log line continues it with "not
    // available". Both pointers are kept as given, without a copy or a reference.
    CGroupLoader(IOpenGLContextOwner* owner, const c8* lostFeature) : Owner(owner), LostFeature(lostFeature) {}

    // Function is deduced from the slot, so the cast follows the field's declared type. The
    // compiler cannot check that name and field belong together; a mismatched pair would only show
    // when called.
    template <class Function>
    void get(const c8* name, Function& slot) {
        // GLX may return an address even for a function the driver does not support, so a non-null
        // result does not replace the check for the extension.
        void* address = Owner ? Owner->getProcAddress(name)
                              : reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
        slot = reinterpret_cast<Function>(address);
        // Only the first gap is kept for the log. Later lookups still run and may fill their
        // slots, which finish then clears.
        if (!address && !Missing)
            Missing = name;
    }

    // True when every entry point was found; otherwise one log line and the
    // group is cleared, so that no caller can reach a half-loaded group.
    template <class Group>
    bool finish(Group& group) {
        if (!Missing)
            return true;
        // Reads, for example, "OpenGL entry point glPointParameterfvARB is missing: point size
        // parameters are not available."
        core::log(ELL_WARNING, "OpenGL entry point %s is missing: %s not available.", Missing, LostFeature);
        // A fresh group has null in every field through its member initialisers, so this also
        // wipes the pointers that were found.
        group = Group();
        return false;
    }

private:
    IOpenGLContextOwner* Owner;
    const c8* LostFeature;
    // Doubles as the success flag: null means that nothing has been missing so far.
    const c8* Missing = nullptr;
};

} // namespace

bool SOpenGLEntryPoints::loadMultitexture(IOpenGLContextOwner* owner) {
    CGroupLoader load(owner, "multitexturing is");
    load.get("glActiveTextureARB", multitexture.activeTexture);
    load.get("glClientActiveTextureARB", multitexture.clientActiveTexture);
    return load.finish(multitexture);
}

bool SOpenGLEntryPoints::loadPointParameters(IOpenGLContextOwner* owner) {
    CGroupLoader load(owner, "point size parameters are");
    load.get("glPointParameterfARB", pointParameters.pointParameterf);
    load.get("glPointParameterfvARB", pointParameters.pointParameterfv);
    return load.finish(pointParameters);
}

bool SOpenGLEntryPoints::loadFramebuffers(IOpenGLContextOwner* owner) {
    CGroupLoader load(owner, "frame buffer objects are");
    // A reference, not a copy: the slots filled through it are those of the member that finish
    // checks and may clear.
    SFramebuffers& f = framebuffers;
    load.get("glGenFramebuffersEXT", f.genFramebuffers);
    load.get("glBindFramebufferEXT", f.bindFramebuffer);
    load.get("glDeleteFramebuffersEXT", f.deleteFramebuffers);
    load.get("glFramebufferTexture2DEXT", f.framebufferTexture2D);
    load.get("glCheckFramebufferStatusEXT", f.checkFramebufferStatus);
    load.get("glGenRenderbuffersEXT", f.genRenderbuffers);
    load.get("glBindRenderbufferEXT", f.bindRenderbuffer);
    load.get("glDeleteRenderbuffersEXT", f.deleteRenderbuffers);
    load.get("glRenderbufferStorageEXT", f.renderbufferStorage);
    load.get("glFramebufferRenderbufferEXT", f.framebufferRenderbuffer);
    return load.finish(framebuffers);
}

bool SOpenGLEntryPoints::loadAssemblyPrograms(IOpenGLContextOwner* owner) {
    // Both extensions define these same names, so one load serves vertex and fragment programs
    // alike.
    CGroupLoader load(owner, "ARB vertex and fragment programs are");
    SAssemblyPrograms& p = assemblyPrograms;
    load.get("glGenProgramsARB", p.genPrograms);
    load.get("glBindProgramARB", p.bindProgram);
    load.get("glProgramStringARB", p.programString);
    load.get("glDeleteProgramsARB", p.deletePrograms);
    load.get("glProgramLocalParameter4fvARB", p.programLocalParameter4fv);
    return load.finish(assemblyPrograms);
}

bool SOpenGLEntryPoints::loadShaderObjects(IOpenGLContextOwner* owner) {
    CGroupLoader load(owner, "GLSL shaders are");
    SShaderObjects& s = shaderObjects;
    load.get("glCreateProgramObjectARB", s.createProgramObject);
    load.get("glCreateShaderObjectARB", s.createShaderObject);
    load.get("glShaderSourceARB", s.shaderSource);
    load.get("glCompileShaderARB", s.compileShader);
    // Shaders and programs are both objects in this extension, so this one query reads compile and
    // link status, and deleteObject deletes either kind.
    load.get("glGetObjectParameterivARB", s.getObjectParameteriv);
    load.get("glGetInfoLogARB", s.getInfoLog);
    load.get("glAttachObjectARB", s.attachObject);
    load.get("glLinkProgramARB", s.linkProgram);
    load.get("glUseProgramObjectARB", s.useProgramObject);
    load.get("glDeleteObjectARB", s.deleteObject);
    load.get("glGetActiveUniformARB", s.getActiveUniform);
    load.get("glGetUniformLocationARB", s.getUniformLocation);
    load.get("glUniform1fvARB", s.uniform1fv);
    load.get("glUniform2fvARB", s.uniform2fv);
    load.get("glUniform3fvARB", s.uniform3fv);
    load.get("glUniform4fvARB", s.uniform4fv);
    load.get("glUniformMatrix2fvARB", s.uniformMatrix2fv);
    load.get("glUniformMatrix3fvARB", s.uniformMatrix3fv);
    load.get("glUniformMatrix4fvARB", s.uniformMatrix4fv);
    load.get("glUniform1ivARB", s.uniform1iv);
    return load.finish(shaderObjects);
}

} // namespace qen
