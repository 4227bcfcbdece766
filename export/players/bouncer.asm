; SPDX-License-Identifier: MIT
; bouncer: a 60-row strip of greetings, each glyph centred in it, swung up
; and down the screen on one sine period every 62 frames; the strip is
; copied right after the retrace begins.
STRIP_ROWS      equ 60
PHASES          equ 62
%define EFFECT_NAME "bouncer"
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
        call    FeedCentredColumn
        mov     ax, 319
        call    FeedCentredColumn
        call    WaitRetrace
        mov     bl, [SinePhase]
        xor     bh, bh
        mov     al, [BouncerSine + bx]
        xor     ah, ah
        mov     cx, STRIP_COLUMNS
        mul     cx
        mov     di, ax
        call    PresentStrip
        inc     byte [SinePhase]
        cmp     byte [SinePhase], PHASES
        jb      .key
        mov     byte [SinePhase], 0
.key:   call    KeyWaiting
        jz      Frame
        jmp     EndProgram

; FeedColumn at strip column AX with the glyph centred in the strip.
FeedCentredColumn:
        push    ax
        call    AdvanceCursor
        call    CursorCode
        call    CentredGlyphTop
        call    CursorCode
        mov     cx, [CursorColumn]
        pop     ax
        jmp     EmitClearedColumn

SinePhase:      db 0
%include "BouncerSine.inc"

OwnText:
        db      "NEXT SCROLL...   PIXELS ARE CHEAP BUT STYLE IS PRICELESS! BOUNCING UP AND DOWN AT SEVENTY HERTZ - NO FPU HARMED. GREETINGS FLY OUT TO: THE MIDNIGHT CODERS - THE RASTER CREW - THE COPPER KIDS - ALL SCENERS WHO STILL COUNT CYCLES... KEEP IT LOUD! SEE YA!   "
OwnTextEnd:

DataStart:
