// macOS: the window work's two steps around Qt's own raise. The application is activated
// ignoring other applications before its windows come forward, and asks for the user's
// critical attention afterwards.

#import <AppKit/AppKit.h>

extern "C" void quorvexMacActivate()
{
    [NSApp activateIgnoringOtherApps:YES];
}

extern "C" void quorvexMacRequestCriticalAttention()
{
    [NSApp requestUserAttention:NSCriticalRequest];
}
