#pragma once

// Platform events that must reach scripts outside the platform's own call: each raise only sets
// a flag (from any thread); once per frame the player loop delivers, on the main thread, every
// raised event in a fixed order and lowers its flag. Several raises between two frames deliver
// once.

void RaiseDisplaysUpdatedEvent();
void RaiseBannerWasClickedEvent();
void RaiseBannerWasLoadedEvent();
void RaiseBannerFailedToLoadEvent();
void RaiseInterstitialWasLoadedEvent();
void RaiseInterstitialWasViewedEvent();
void RaiseWillResignActiveEvent();
void RaiseDidBecomeActiveEvent();

void DeliverDeferredPlatformEvents();

// Static managed methods without arguments are called through the script host; while it is
// absent those events are only lowered. The call gets the namespace, class and method names.
typedef void (*DeferredStaticMethodInvoker)(const char* nameSpace, const char* className, const char* method);
void SetDeferredStaticMethodInvoker(DeferredStaticMethodInvoker invoker);
