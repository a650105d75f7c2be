// The documents' font: Liberation Sans, whose glyphs have Helvetica's widths (the QR-bill style
// rules name it among the fonts for the payment part). Debian's fonts-liberation2 puts the files in
// the folder below; the build copies them into the embedded assets.
export const documentFontFolder = "/usr/share/fonts/truetype/liberation2";

export const documentFontFiles = { regular: "LiberationSans-Regular.ttf", bold: "LiberationSans-Bold.ttf" } as const;

/** The fonts' PostScript names, which a document names its subsets by. */
export const documentFontNames = { regular: "LiberationSans", bold: "LiberationSans-Bold" } as const;

export type DocumentFontFile = (typeof documentFontFiles)[keyof typeof documentFontFiles];
