// The attachment viewer on the stored file named by the query (`sha256`, `name`, `type`).
import { AttachmentViewer } from "../../../../apps/desktop/ui/accounting/AttachmentViewer";
import type { Attachment, AttachmentType } from "../../../../apps/desktop/ui/records/types";

const query = new URLSearchParams(location.search);

export function ViewerProbe() {
  const file: Attachment = {
    entryId: "e-1",
    sha256: query.get("sha256") ?? "",
    name: query.get("name") ?? "",
    type: (query.get("type") ?? "application/pdf") as AttachmentType,
    size: 0,
  };
  return <AttachmentViewer file={file} onClose={() => undefined} />;
}
