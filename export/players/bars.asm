; SPDX-License-Identifier: MIT
; bars: the glyphs' background pixels take the colour of their glyph column
; (entries 200..226), the gap columns entry 226, and a green ramp rotates
; through those entries one place per frame behind the text.
STRIP_ROWS      equ 60
STRIP_OFFSET    equ 22400               ; screen row 70
RAMP_ENTRIES    equ 27
%define EFFECT_NAME "bars"
WORK_BYTES      equ STRIP_ROWS * 320
%include "kit.inc"

Main:
        mov     cx, WORK_BYTES
        call    KitStart
        mov     ax, STRIP_ROWS
        call    SetUpStrip
        call    SetGraphicsMode
        call    LoadPalette
        mov     dl, 0
        call    TintGlyphBackgrounds
        call    StartScrollText
        call    BuildRamp
        mov     byte [GapByte], TINT_BASE + 26
Frame:
        mov     ax, 3
        call    ShiftStrip
        mov     ax, 317
        call    FeedColumn
        mov     ax, 318
        call    FeedColumn
        mov     ax, 319
        call    FeedColumn
        mov     di, STRIP_OFFSET
        call    PresentStrip
        call    WaitRetrace
        call    RotateRamp
        call    ApplyRamp
        call    KeyWaiting
        jz      Frame
        jmp     EndProgram

; 0, 17, 19, ..., 39 at entry 12, ..., 17 at entry 23, 0, 0, 0.
BuildRamp:
        mov     bx, 1
.step:  mov     al, bl
        shl     al, 1
        add     al, 15
        mov     [RampLevels + bx], al
        mov     si, 24
        sub     si, bx
        mov     [RampLevels + si], al
        inc     bx
        cmp     bx, 12
        jbe     .step
        ret

; Every entry one place toward entry 0; the old entry 0 becomes entry 26.
RotateRamp:
        mov     ah, [RampLevels]
        xor     bx, bx
.move:  mov     al, [RampLevels + 1 + bx]
        mov     [RampLevels + bx], al
        inc     bx
        cmp     bx, RAMP_ENTRIES - 1
        jb      .move
        mov     [RampLevels + RAMP_ENTRIES - 1], ah
        ret

; Entries 200..226: red 0, green from the ramp, blue 0.
ApplyRamp:
        xor     si, si
.entry: mov     bx, si
        add     bl, TINT_BASE
        xor     al, al
        mov     ah, [RampLevels + si]
        xor     cl, cl
        call    SetDacColor
        inc     si
        cmp     si, RAMP_ENTRIES
        jb      .entry
        ret

RampLevels:     times RAMP_ENTRIES db 0

OwnText:
        db      "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  BACKGROUND BARS...  ## OFCOZ PALETTE ROTATION! .. :-]             "
OwnTextEnd:

DataStart:
