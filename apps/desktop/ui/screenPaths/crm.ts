// The addresses of the contact screens, for links between them and from the other modules.

export const contactListPath = () => "/crm/contacts";
export const contactPagePath = (id: string) => `${contactListPath()}/${encodeURIComponent(id)}`;
export const contactEditPath = (id: string) => `${contactPagePath(id)}/edit`;
/** The form of a new contact, of the given type when given. */
export const newContactPath = (type?: "company" | "person") => `${contactListPath()}/new${type ? `?type=${type}` : ""}`;
export const contactImportPath = () => `${contactListPath()}/import`;
export const crmListsPath = () => "/crm/lists";
