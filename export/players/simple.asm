; SPDX-License-Identifier: MIT
; simple: the scroll text runs along the top 40 rows of the screen, 3 pixels
; per frame, until a key is waiting.
STRIP_ROWS      equ 40
%define EFFECT_NAME "simple"
WORK_BYTES      equ STRIP_ROWS * 320
%include "kit.inc"

Main:
        mov     cx, STRIP_ROWS * STRIP_COLUMNS
        call    KitStart
        mov     ax, STRIP_ROWS
        call    SetUpStrip
        call    SetGraphicsMode
        call    LoadPalette
        call    StartScrollText
Frame:
        mov     ax, 3
        call    ShiftStrip
        mov     ax, 317
        call    FeedColumn
        mov     ax, 318
        call    FeedColumn
        mov     ax, 319
        call    FeedColumn
        xor     di, di
        call    PresentStrip
        call    WaitRetrace
        call    KeyWaiting
        jz      Frame
        jmp     EndProgram

OwnText:
        db      "HMM... THAT IS SIMPLE SCROLLING. AS U SEE....  IT USE FONT000.GLY TO PLAY              "
OwnTextEnd:

DataStart:
