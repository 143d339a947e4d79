// macOS: activation ignoring other applications and the critical attention request that
// the window work adds to Qt's own raise.

#import <AppKit/AppKit.h>

extern "C" void quorvexMacRequestCriticalAttention()
{
    [NSApp activateIgnoringOtherApps:YES];
    [NSApp requestUserAttention:NSCriticalRequest];
}
