#pragma once
// The application object that shows the ads and sends the analytics: the registered GameApplication.
// The player state never makes one (that would start a remote request from a report): without it a
// report is dropped and an ad is refused, each with a debug line.
class ZPApplication;

ZPApplication* GameBridge();
