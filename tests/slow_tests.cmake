# The slowest tests carry the label `slow`, so that `ctest -LE slow` is the quick loop while CI
# runs everything. Read by CTest after the test binaries' own lists, which name these tests; a
# name here that no longer names a test is caught by the test slow_labels_name_tests.
set_tests_properties(
    ChecksumKernelsTest.EveryLengthUpToTheLargestImage
    Formats/InvalidationTableTest.DosSeesNoFileAfterAnyFailureOnAnyLayouts/360K
    Formats/InvalidationTableTest.DosSeesNoFileAfterAnyFailureOnAnyLayouts/720K
    Formats/InvalidationTableTest.DosSeesNoFileAfterAnyFailureOnAnyLayouts/1200K
    Formats/InvalidationTableTest.DosSeesNoFileAfterAnyFailureOnAnyLayouts/1440K
    FatReaderTest.SeesWhatMdirAndFsckSeeOnEveryLayout
    FatReaderTest.SeesWhatMdirSeesOnClearedAndDamagedDiskettes
    FatReaderTest.FilesOfTheRootStayVisibleWithTheFatsEmptied
    PackedEncoderTest.SameBytesAsTheReferenceOnRealTracks
    PROPERTIES LABELS slow)
