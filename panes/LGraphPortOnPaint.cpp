/*
 * Makes the window's paint DC the port's drawing target.
 */
#include "panes/LGraphPortOnPaint.h"

LGraphPortOnPaint::LGraphPortOnPaint(CWnd* wnd) : m_paintDC(wnd)
{
    m_dc = &m_paintDC;
    m_paintDC.SetMapMode(MM_TEXT);
    SetBkColor(CLR_NONE);
}
