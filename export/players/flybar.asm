; SPDX-License-Identifier: MIT
; flybar: the glyphs' background pixels take the colour of their glyph row
; (entries 200..233), the gap columns the row colours too, and a red bar 12
; entries wide flies up and down those entries on a sine.
STRIP_ROWS      equ 60
STRIP_OFFSET    equ 22400               ; screen row 70
BAR_ENTRIES     equ 34
BAR_WIDTH       equ 12
PHASES          equ 183
%define EFFECT_NAME "flybar"
WORK_BYTES      equ STRIP_ROWS * 320
%include "kit.inc"

Main:
        mov     cx, WORK_BYTES
        call    KitStart
        mov     ax, STRIP_ROWS
        call    SetUpStrip
        call    SetGraphicsMode
        call    LoadPalette
        mov     dl, 1
        call    TintGlyphBackgrounds
        call    StartScrollText
        mov     byte [SinePhase], 0
Frame:
        mov     ax, 3
        call    ShiftStrip
        mov     ax, 317
        call    FeedBarColumn
        mov     ax, 318
        call    FeedBarColumn
        mov     ax, 319
        call    FeedBarColumn
        mov     di, STRIP_OFFSET
        call    PresentStrip
        call    WaitRetrace
        inc     byte [SinePhase]
        cmp     byte [SinePhase], PHASES
        jb      .bar
        mov     byte [SinePhase], 0
.bar:   mov     bl, [SinePhase]
        xor     bh, bh
        mov     bl, [FlybarSine + bx]
        call    BuildBar
        call    KeyWaiting
        jz      Frame
        jmp     EndProgram

; The feeder: a gap column gets the row colours 200 + r on rows 0..33
; whatever the glyph's height; a glyph column is drawn top-aligned.
FeedBarColumn:
        push    ax
        call    AdvanceCursor
        call    CursorCode
        mov     cx, [CursorColumn]
        pop     ax
        mov     si, bx
        shl     si, 2
        cmp     word [GlyphTable + si], 0
        je      .done
        mov     dl, [GlyphTable + 2 + si]
        xor     dh, dh
        inc     dx
        cmp     cx, dx
        jne     EmitColumn              ; a glyph column, as simple draws it
        call    StripColumn
        mov     cx, BAR_ENTRIES
        cmp     cx, [StripRows]
        jbe     .rows
        mov     cx, [StripRows]
.rows:  mov     al, TINT_BASE
.row:   mov     [es:di], al
        inc     al
        add     di, STRIP_COLUMNS
        cmp     di, bp
        jb      .r2
        sub     di, [StripBytes]
.r2:    loop    .row
.done:  ret

; BuildBar (BL = p): entries p..p + 11 rise 10, 19, ..., 55, 55, ..., 10;
; all others 0; then ApplyBar.
BuildBar:
        xor     bh, bh
        xor     si, si
.clear: mov     byte [BarLevels + si], 0
        inc     si
        cmp     si, BAR_ENTRIES
        jb      .clear
        xor     si, si                  ; j
        mov     al, 10
.step:  mov     [BarLevels + bx + si], al
        mov     di, bx
        add     di, BAR_WIDTH - 1
        sub     di, si
        mov     [BarLevels + di], al
        add     al, 9
        inc     si
        cmp     si, BAR_WIDTH / 2
        jb      .step
; ApplyBar: entries 200..233 red from the bar, green and blue 0.
ApplyBar:
        xor     si, si
.entry: mov     bx, si
        add     bl, TINT_BASE
        mov     al, [BarLevels + si]
        xor     ah, ah
        xor     cl, cl
        call    SetDacColor
        inc     si
        cmp     si, BAR_ENTRIES
        jb      .entry
        ret

SinePhase:      db 0
BarLevels:      times BAR_ENTRIES db 0
%include "FlybarSine.inc"

OwnText:
        db      "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  ONE SINUS FLYING BAR...  @@ HMMM.. NOTHING TO SAY .. :-]             "
OwnTextEnd:

DataStart:
