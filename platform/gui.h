// GUI start-up for test mains and tools, and saving pictures of bitmaps.
//
// PlatformStartGui makes the QApplication headless (Qt's offscreen platform)
// with one screen pinned at 1920 x 1080 pixels and 96 dpi, whatever the
// machine has, so that every run lays out and paints the same.
#pragma once

#include "platform/wingdi.h"

#include <string>

constexpr int PLATFORM_SCREEN_WIDTH = 1920;
constexpr int PLATFORM_SCREEN_HEIGHT = 1080;
constexpr int PLATFORM_SCREEN_DPI = 96;

// Makes the application object (once; later calls do nothing). argc and argv
// must outlive the GUI, as Qt keeps them.
void PlatformStartGui(int& argc, char** argv);
// Frees the GUI side of fonts and bitmaps, then the application object.
void PlatformStopGui();
bool PlatformGuiRunning();
// Handles pending GUI events (posted events, deferred deletes) until none is left.
void PlatformProcessEvents();

// Writes the bitmap (32-bit or monochrome) as a PNG file; creates missing
// folders. FALSE on failure.
BOOL PlatformSaveBitmapPng(HBITMAP bitmap, const char* path);
// The same for what a DC draws on (its bitmap or image).
BOOL PlatformSaveDCPng(HDC dc, const char* path);
// <build folder>/screenshots/<suite>/<name> (OSTREL_SCREENSHOT_DIR replaces
// <build folder>/screenshots); the folder is created.
std::string PlatformScreenshotPath(const char* suite, const char* name);
