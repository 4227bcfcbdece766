; SPDX-License-Identifier: MIT
; sinestrip: a 40-row strip moving 2 pixels per frame, copied each frame
; to the screen row its sine table gives, so the band of text bobs around
; row 70.
STRIP_ROWS      equ 40
GLYPH_TOP       equ 5
PHASES          equ 183
%define EFFECT_NAME "sinestrip"
WORK_BYTES      equ STRIP_ROWS * 320
%include "kit.inc"

Main:
        mov     cx, WORK_BYTES
        call    KitStart
        mov     ax, STRIP_ROWS
        call    SetUpStrip
        call    SetGraphicsMode
        call    LoadPalette
        call    StartScrollText
        mov     byte [SinePhase], 0
Frame:
        mov     ax, 2
        call    ShiftStrip
        mov     ax, 318
        mov     dx, GLYPH_TOP
        call    FeedClearedColumn
        mov     ax, 319
        mov     dx, GLYPH_TOP
        call    FeedClearedColumn
        mov     bl, [SinePhase]
        xor     bh, bh
        mov     al, [SinestripSine + bx]
        xor     ah, ah
        mov     cx, STRIP_COLUMNS
        mul     cx
        mov     di, ax
        call    PresentStrip
        call    WaitRetrace
        inc     byte [SinePhase]
        cmp     byte [SinePhase], PHASES
        jb      .key
        mov     byte [SinePhase], 0
.key:   call    KeyWaiting
        jz      Frame
        jmp     EndProgram

SinePhase:      db 0
%include "SinestripSine.inc"

OwnText:
        db      "WTF IS THAAAT??? ITS ANOTHER SHITTY SCROLLING ....                HM.. YEAH.. BUT THAT IS SINUS SCROLLING...                       "
OwnTextEnd:

DataStart:
