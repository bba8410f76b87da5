/* The stub's image: five sections instead of the toolchain's usual eight, since each section
   is padded to the file alignment (512 bytes) and the stub is measured by its file size.

     .text   code, then the read-only data (constants, texts) behind it
     .data   initialised globals, then the import tables (written by the loader)
     .bss    zero-filled globals, not stored in the file
     .rsrc   resources, as the resource compiler made them
     .reloc  base relocations, so that the image can still be loaded at any address

   The stub has no C run-time, thread-local data or exception tables; what the toolchain's
   default script places for those is left out. A section that nothing here names still ends up
   in the image as one of its own, where scripts/size-check shows it. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    /* The initialisers of globals, for RunStaticInitialisers: -1, the list, 0. */
    ___CTOR_LIST__ = .;
    __CTOR_LIST__ = .;
    LONG (-1);
    KEEP (*(.ctors));
    KEEP (*(.ctor));
    KEEP (*(SORT_BY_NAME(.ctors.*)));
    LONG (0);
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(SORT(.data$*))
    /* The import directory, closed by an empty entry, then for each DLL its lookup table (the
       names of its imports, which the directory entry's OriginalFirstThunk points to), the
       address table the loader fills in (a copy of the lookup table in the file), the hints and
       names, and the DLL names. The linker takes the image's import directory from the symbols
       ".idata$2" (its start) and ".idata$4" (its end), the address table's from ".idata$5" and
       ".idata$6"; without them it would look for a section named .idata. */
    ".idata$2" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    ".idata$4" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$5))
    ".idata$6" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
}
