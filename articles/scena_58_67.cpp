// SCENA articles 58 to 67: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_58() { article_page(scena_articles[57]); }
void scena_article_59() { article_page(scena_articles[58]); }
void scena_article_60() { article_page(scena_articles[59]); }
void scena_article_61() { article_page(scena_articles[60]); }
void scena_article_62() { article_page(scena_articles[61]); }
void scena_article_63() { article_page(scena_articles[62]); }
void scena_article_64() { article_page(scena_articles[63]); }
void scena_article_65() { article_page(scena_articles[64]); }
void scena_article_66() { article_page(scena_articles[65]); }
void scena_article_67() { article_page(scena_articles[66]); }
