#pragma once

namespace felt {

class Shell;

// What the shell does when the host says memory runs short or the GL context
// was taken: a memory warning frees what can be made again
// (releaseRebuildableMemory) and logs and traces what it freed; a lost
// context is forgotten, and once restored every texture is uploaded again
// from its source and the next frame is drawn whole.
void answerDeviceLifecycle(Shell& shell);

}  // namespace felt
