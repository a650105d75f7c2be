// The viewer of a supporting file: fetched from its signed address, a PDF drawn page by page by
// pdf.js, an image as it is; zoom, and the system viewer as a way out.
import { useEffect, useRef, useState } from "react";
import type { PDFDocumentProxy, RenderTask } from "pdfjs-dist";
import { ApiError } from "../core/api";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { secondaryButton } from "../kit";
import type { Attachment } from "../records/types";
import { fetchStoredFile, openStoredFile } from "./files";
import { loadPdfLibrary, pdfViewerOptions } from "./pdfLibrary";
import { zoomIn, zoomOut } from "./viewerZoom";

async function storedFileBytes(sha256: string): Promise<Uint8Array> {
  const response = await fetchStoredFile(sha256);
  if (!response.ok) throw new ApiError(response.status, "common.notFound");
  return new Uint8Array(await response.arrayBuffer());
}

export function AttachmentViewer({ file, onClose }: { file: Attachment; onClose: () => void }) {
  const t = useText();
  const [loaded, setLoaded] = useState<{ sha256: string; bytes?: Uint8Array; error?: unknown }>();
  const [zoom, setZoom] = useState(1);
  const [openError, setOpenError] = useState<unknown>();

  useEffect(() => {
    let current = true;
    setLoaded(undefined);
    storedFileBytes(file.sha256).then(
      (bytes) => current && setLoaded({ sha256: file.sha256, bytes }),
      (error: unknown) => current && setLoaded({ sha256: file.sha256, error }),
    );
    return () => {
      current = false;
    };
  }, [file.sha256]);

  const failure = openError ?? loaded?.error;
  return (
    <div className="flex h-[80vh] flex-col rounded border border-slate-300 bg-white" data-testid="attachment-viewer">
      {/* The name keeps room to be read: where the window is narrow, the buttons go to a second row. */}
      <div className="flex flex-wrap items-center gap-2 border-b border-slate-200 p-2 *:whitespace-nowrap">
        <span className="min-w-32 flex-[1_1_12rem] truncate" title={file.name}>
          {file.name}
        </span>
        <button type="button" className={secondaryButton} onClick={() => setZoom(zoomOut)}>
          {t("accounting.viewer.zoomOut")}
        </button>
        <span className="min-w-14 text-center">{`${Math.round(zoom * 100)} %`}</span>
        <button type="button" className={secondaryButton} onClick={() => setZoom(zoomIn)}>
          {t("accounting.viewer.zoomIn")}
        </button>
        <button
          type="button"
          className={secondaryButton}
          onClick={() => openStoredFile(file.sha256).catch(setOpenError)}
        >
          {t("accounting.viewer.openExternally")}
        </button>
        <button type="button" className={secondaryButton} onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
      <div className="flex-1 overflow-auto p-2">
        {failure !== undefined && <p className="text-red-700">{errorText(failure)}</p>}
        {loaded === undefined ? (
          <p>{t("common.loading")}</p>
        ) : loaded.bytes === undefined ? null : file.type === "application/pdf" ? (
          <PdfPageView
            bytes={loaded.bytes}
            zoom={zoom}
            onError={(error) => setLoaded({ sha256: file.sha256, error })}
          />
        ) : (
          <ImageView bytes={loaded.bytes} type={file.type} zoom={zoom} />
        )}
      </div>
    </div>
  );
}

export function ImageView({ bytes, type, zoom }: { bytes: Uint8Array; type: string; zoom: number }) {
  const [url, setUrl] = useState<string>();
  useEffect(() => {
    const objectUrl = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type }));
    setUrl(objectUrl);
    return () => URL.revokeObjectURL(objectUrl);
  }, [bytes, type]);
  return url ? <img src={url} alt="" className="mx-auto block" style={{ width: `${zoom * 100}%` }} /> : null;
}

export function PdfPageView({
  bytes,
  zoom,
  onError,
}: {
  bytes: Uint8Array;
  zoom: number;
  onError: (error: ApiError) => void;
}) {
  const t = useText();
  const [document, setDocument] = useState<PDFDocumentProxy>();
  const [page, setPage] = useState(1);
  const canvas = useRef<HTMLCanvasElement>(null);
  const reportError = useRef(onError);
  reportError.current = onError;

  useEffect(() => {
    let left = false;
    let destroy: (() => void) | undefined;
    setDocument(undefined);
    setPage(1);
    void loadPdfLibrary().then((pdfjs) => {
      if (left) return;
      // pdf.js takes the buffer over to its worker, so it gets a copy.
      const task = pdfjs.getDocument({ ...pdfViewerOptions(), data: bytes.slice() });
      destroy = () => void task.destroy();
      task.promise.then(
        (opened) => !left && setDocument(opened),
        (error: unknown) =>
          !left && reportError.current(new ApiError(0, "accounting.fileUnreadable", { cause: String(error) })),
      );
    });
    return () => {
      left = true;
      destroy?.();
    };
  }, [bytes]);

  useEffect(() => {
    if (!document || !canvas.current) return;
    const target = canvas.current;
    let task: RenderTask | undefined;
    let cancelled = false;
    void document.getPage(page).then((pdfPage) => {
      if (cancelled) return;
      const ratio = window.devicePixelRatio || 1;
      const viewport = pdfPage.getViewport({ scale: zoom * 1.5 * ratio });
      target.width = viewport.width;
      target.height = viewport.height;
      target.style.width = `${viewport.width / ratio}px`;
      task = pdfPage.render({ canvas: target, viewport });
      task.promise.catch(() => undefined);
    });
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [document, page, zoom]);

  if (!document) return <p>{t("common.loading")}</p>;
  return (
    // As wide as the page at least, so that a page wider than the panel is scrolled to from its left edge.
    <div className="flex w-max min-w-full flex-col items-center gap-2">
      {document.numPages > 1 && (
        // Kept at the visible part's left edge, so the page buttons stay in reach of a page wider than the panel.
        <div className="sticky left-0 top-0 z-10 flex items-center gap-2 self-start bg-white">
          <button type="button" className={secondaryButton} disabled={page === 1} onClick={() => setPage(page - 1)}>
            {t("accounting.viewer.previousPage")}
          </button>
          <span>{t("accounting.viewer.page", { page, count: document.numPages })}</span>
          <button
            type="button"
            className={secondaryButton}
            disabled={page === document.numPages}
            onClick={() => setPage(page + 1)}
          >
            {t("accounting.viewer.nextPage")}
          </button>
        </div>
      )}
      <canvas ref={canvas} />
    </div>
  );
}
