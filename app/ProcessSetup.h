#pragma once
// Settings made before the application object exists. The embedded browser
// needs shared GL contexts and, on Linux as root, no sandbox (its engine
// refuses to start there otherwise; other users keep the sandbox). On Linux
// videos play through the FFmpeg backend of the multimedia module.
void PrepareProcess();

// Names the application once it exists; the name picks the per-user folders.
// No display name: the platform would append it to every window title.
void NameApplication();
